#include "lesedienst/sammellesen.hpp"

#include <liburing.h>

#include <cerrno>
#include <cstdlib>

#include "lesedienst/lies_bereich.hpp"

namespace lesedienst {
namespace {

// Reads submitted with one system call; enough to make its cost vanish per read.
constexpr unsigned RINGTIEFE = 256;

class Ring {
public:
    Ring() { offen_ = bereit_ = io_uring_queue_init(RINGTIEFE, &ring_, 0) == 0; }
    ~Ring() {
        if (offen_) io_uring_queue_exit(&ring_);
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    bool bereit() const { return bereit_; }

    // Reads pieces [anfang, anfang + anzahl) and marks those that came back whole. Returns
    // only when no read of the batch is left in flight: the buffers are the caller's.
    void lies(int fd, std::span<const rvformat::Lesung> lesungen, std::size_t anfang, unsigned anzahl,
              std::vector<bool>& fertig) {
        unsigned gestellt = 0;
        for (; gestellt < anzahl; ++gestellt) {
            io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
            if (!sqe) break;
            const auto& l = lesungen[anfang + gestellt];
            io_uring_prep_read(sqe, fd, l.ziel.data(), static_cast<unsigned>(l.ziel.size()), l.offset);
            io_uring_sqe_set_data64(sqe, anfang + gestellt);
        }
        unsigned unterwegs = 0;
        while (unterwegs < gestellt) {
            const int r = io_uring_submit_and_wait(&ring_, gestellt - unterwegs);
            if (r == -EINTR) continue;
            if (r <= 0) {
                // Reads the kernel did not take are never made; the ring is not used again
                // and those pieces are read singly.
                bereit_ = false;
                break;
            }
            unterwegs += static_cast<unsigned>(r);
        }
        for (; unterwegs > 0; --unterwegs) {
            io_uring_cqe* cqe = nullptr;
            int r = io_uring_wait_cqe(&ring_, &cqe);
            while (r == -EINTR || r == -EAGAIN) r = io_uring_wait_cqe(&ring_, &cqe);
            // A read still in flight would write into memory the caller frees: never leave.
            if (r != 0) std::abort();
            const std::size_t k = static_cast<std::size_t>(io_uring_cqe_get_data64(cqe));
            if (cqe->res >= 0 && static_cast<std::size_t>(cqe->res) == lesungen[k].ziel.size()) fertig[k] = true;
            io_uring_cqe_seen(&ring_, cqe);
        }
    }

private:
    io_uring ring_{};
    bool offen_ = false;   // set up, to be closed
    bool bereit_ = false;  // set up and still to be used
};

}  // namespace

std::vector<bool> lies_im_ring(int fd, std::span<const rvformat::Lesung> lesungen) {
    Ring ring;
    if (!ring.bereit()) return {};
    std::vector<bool> fertig(lesungen.size(), false);
    for (std::size_t anfang = 0; anfang < lesungen.size() && ring.bereit(); anfang += RINGTIEFE) {
        const auto anzahl = static_cast<unsigned>(std::min<std::size_t>(RINGTIEFE, lesungen.size() - anfang));
        ring.lies(fd, lesungen, anfang, anzahl, fertig);
    }
    return fertig;
}

rvformat::Sammelleser sammelleser_von(const Datenquelle& quelle) {
    auto einzeln = rvformat::einzeln(leser_von(quelle));
    const auto* datei = std::get_if<Datei>(&quelle);
    if (!datei) return einzeln;
    return [fd = datei->handle->fd(), einzeln](std::span<rvformat::Lesung> lesungen) {
        const auto fertig = lies_im_ring(fd, lesungen);
        if (fertig.empty()) return einzeln(lesungen);
        for (std::size_t i = 0; i < lesungen.size(); ++i)
            if (!fertig[i]) einzeln(lesungen.subspan(i, 1));
    };
}

}  // namespace lesedienst
