"""A flood of connections that never send a byte; each one the server closes is opened again at
once, as an attacker would. Shared by the serve mode's fault tests and its flood benchmark."""
import select
import socket
import threading


class Flut(threading.Thread):
    def __init__(self, port, anzahl):
        super().__init__(daemon=True)
        self.port = port
        self.offen = {}
        self.wache = select.poll()  # select() stops at descriptor 1024
        for _ in range(anzahl):
            self.oeffne()
        self.wieder_geoeffnet = 0
        self.ende = threading.Event()

    def oeffne(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        self.offen[s.fileno()] = s
        self.wache.register(s.fileno(), select.POLLIN)

    def run(self):
        while not self.ende.is_set():
            for fd, _ in self.wache.poll(50):
                self.wache.unregister(fd)
                self.offen.pop(fd).close()
                self.oeffne()
                self.wieder_geoeffnet += 1

    def halte(self):
        self.ende.set()
        self.join(10)
        for s in self.offen.values():
            s.close()
