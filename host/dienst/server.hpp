#pragma once
// The loopback HTTP server: 127.0.0.1 only, the Host check, the reading endpoint below a path
// prefix and, optionally, the embedded page. One event loop holds the connections between
// requests; each request whose head has arrived is answered on a thread of its own.
//
//   auto server = dienst::Server::starte({.port = 0, .praefix = "/" + token});
//   if (!server) … server.error() is a German text …
//   (*server)->port();   // the port the system chose
//   (*server)->stoppe(); // or let the destructor do it
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "dienst/einstellungen.hpp"

namespace dienst {

struct Zustand;

class Server {
public:
    static std::expected<std::unique_ptr<Server>, std::string> starte(Einstellungen einstellungen);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const { return port_; }

    // Stops accepting, closes idle connections, ends those being answered and waits a few
    // seconds for their threads; a thread still inside a read ends on its own. Safe to call
    // twice.
    void stoppe();

private:
    Server(std::shared_ptr<Zustand> zustand, std::uint16_t port);
    std::shared_ptr<Zustand> zustand_;
    std::uint16_t port_;
    std::thread annehmer_;
};

}  // namespace dienst
