#include "dienst/warteraum.hpp"

#include <algorithm>

namespace dienst {

void Warteraum::ruhend(int fd, Uhr::time_point jetzt) {
    entferne(fd);
    ruhende_.push_back({fd, jetzt});
    orte_[fd] = {false, std::prev(ruhende_.end())};
}

void Warteraum::empfangen(int fd, std::size_t bytes, Uhr::time_point jetzt) {
    const auto ort = orte_.find(fd);
    if (ort == orte_.end() || bytes == 0) return;
    if (!ort->second.im_kopf) {
        ruhende_.erase(ort->second.stelle);
        koepfe_.push_back({fd, jetzt, 0});
        ort->second = {true, std::prev(koepfe_.end())};
    }
    ort->second.stelle->bytes += bytes;
}

void Warteraum::entferne(int fd) {
    const auto ort = orte_.find(fd);
    if (ort == orte_.end()) return;
    (ort->second.im_kopf ? koepfe_ : ruhende_).erase(ort->second.stelle);
    orte_.erase(ort);
}

std::optional<Warteraum::Ende> Warteraum::weiche() {
    for (auto* liste : {&ruhende_, &koepfe_}) {
        if (liste->empty()) continue;
        const Ende ende{liste->front().fd, liste == &ruhende_ ? Grund::leerlauf : Grund::zu_langsam};
        entferne(ende.fd);
        return ende;
    }
    return std::nullopt;
}

Uhr::time_point Warteraum::frist_von(const Eintrag& kopf) const {
    // The average rate falls below the minimum once the time since the first byte exceeds
    // bytes / rate; never before the grace period, never after the head limit.
    const auto bei_rate = std::chrono::duration_cast<Uhr::duration>(
        std::chrono::duration<double>(static_cast<double>(kopf.bytes) /
                                      static_cast<double>(std::max<std::size_t>(fristen_.mindestrate, 1))));
    const auto frist = std::min<Uhr::duration>(std::max<Uhr::duration>(bei_rate, fristen_.schonfrist), fristen_.kopf);
    return kopf.seit + frist;
}

std::vector<Warteraum::Ende> Warteraum::abgelaufen(Uhr::time_point jetzt) {
    std::vector<Ende> enden;
    while (!ruhende_.empty() && ruhende_.front().seit + fristen_.leerlauf <= jetzt) {
        const int fd = ruhende_.front().fd;
        enden.push_back({fd, Grund::leerlauf});
        entferne(fd);
    }
    for (auto it = koepfe_.begin(); it != koepfe_.end();) {
        const auto eintrag = it++;  // entferne() invalidates only this one
        if (frist_von(*eintrag) > jetzt) continue;
        const int fd = eintrag->fd;
        enden.push_back({fd, Grund::zu_langsam});
        entferne(fd);
    }
    return enden;
}

std::optional<Uhr::time_point> Warteraum::naechste_frist() const {
    std::optional<Uhr::time_point> frueheste;
    const auto nimm = [&frueheste](Uhr::time_point t) {
        if (!frueheste || t < *frueheste) frueheste = t;
    };
    if (!ruhende_.empty()) nimm(ruhende_.front().seit + fristen_.leerlauf);
    for (const auto& kopf : koepfe_) nimm(frist_von(kopf));
    return frueheste;
}

}  // namespace dienst
