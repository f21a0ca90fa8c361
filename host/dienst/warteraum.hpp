#pragma once
// The connections the server's event loop holds while no thread serves them: those waiting
// for the first byte of a request (new, or kept alive after an answer) and those whose request
// head is arriving. Only bookkeeping: descriptors, byte counts and times handed in by the
// caller, who alone reads, writes and closes. Not shared between threads.
//
// Who gives way when the server is full: the longest idle connection first, then the head
// that has been arriving longest; a connection a thread is serving never does.
#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dienst {

using Uhr = std::chrono::steady_clock;

// The limits of the server's settings (Einstellungen), which hold their values.
struct Fristen {
    std::chrono::milliseconds leerlauf{};    // an idle connection is closed after this, silently
    std::chrono::milliseconds kopf{};        // a head must be complete this long after its first byte
    std::chrono::milliseconds schonfrist{};  // from then on it must come at `mindestrate` on average
    std::size_t mindestrate = 0;             // bytes per second
};

class Warteraum {
public:
    enum class Grund {
        leerlauf,    // idle: closed silently
        zu_langsam,  // a head too slow or not complete in time: answered 408
    };
    struct Ende {
        int fd;
        Grund grund;
    };

    explicit Warteraum(Fristen fristen) : fristen_(fristen) {}

    // The connection waits for the first byte of a request (new or kept alive).
    void ruhend(int fd, Uhr::time_point jetzt);
    // Bytes of a head arrived; the first ones start its clock.
    void empfangen(int fd, std::size_t bytes, Uhr::time_point jetzt);
    // The connection leaves the loop's care (to a thread, or closed).
    void entferne(int fd);

    // The connection that gives way for a new one, taken out; none when every connection is
    // being served.
    std::optional<Ende> weiche();
    // The connections whose time is up, taken out.
    std::vector<Ende> abgelaufen(Uhr::time_point jetzt);
    // When `abgelaufen` will next find one, if ever.
    std::optional<Uhr::time_point> naechste_frist() const;

    std::size_t anzahl() const { return orte_.size(); }
    bool enthaelt(int fd) const { return orte_.contains(fd); }

private:
    struct Eintrag {
        int fd;
        Uhr::time_point seit;  // idle since, or the head's first byte
        std::size_t bytes = 0;
    };
    using Liste = std::list<Eintrag>;
    struct Ort {
        bool im_kopf;
        Liste::iterator stelle;
    };
    Uhr::time_point frist_von(const Eintrag& kopf) const;

    Fristen fristen_;
    Liste ruhende_;  // oldest first
    Liste koepfe_;   // oldest first
    std::unordered_map<int, Ort> orte_;
};

}  // namespace dienst
