#include "lesedienst/indexantwort.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lesedienst/bediene.hpp"

namespace lesedienst {

const Namensfolge::Folge& Namensfolge::von(const Eintraege& eintraege) const {
    std::lock_guard lock(sperre_);
    if (!sortiert_) {
        Folge folge;
        folge.reserve(eintraege.size());
        for (const auto& eintrag : eintraege) folge.push_back(&eintrag);
        // std::string compares its bytes as unsigned char: the order of the JSON writer's map.
        std::sort(folge.begin(), folge.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        folge_ = std::move(folge);
        sortiert_ = true;
    }
    return folge_;
}

namespace {

void haenge_text_an(std::string& aus, std::string_view text) {
    aus += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void haenge_zahl_an(std::string& aus, std::uint64_t zahl) {
    char ziffern[24];
    const auto ende = std::to_chars(ziffern, ziffern + sizeof ziffern, zahl).ptr;
    aus.append(ziffern, ende);
}

// Writes the index in parts: the opening, one part per entry, the closing. Each part is made
// when the sender needs its bytes, so only the part in hand is held.
class Indextext {
public:
    explicit Indextext(std::shared_ptr<const Offen> offen)
        : offen_(std::move(offen)),
          projekt_(*offen_->ergebnis),
          folge_(projekt_.namensfolge->von(projekt_.eintraege)),
          bekannt_(folge_.size()) {
        for (std::size_t i = 0; i < folge_.size(); ++i) bekannt_[i] = folge_[i]->second.bekannter_offset().has_value();
        std::string teil;
        for (std::size_t k = 0; k < teile(); ++k) {
            teil.clear();
            schreibe_teil(k, teil);
            laenge_ += teil.size();
        }
    }

    std::uint64_t laenge() const { return laenge_; }

    std::expected<void, std::string> lies(std::uint64_t ab, std::span<std::byte> ziel) {
        if (ab != geliefert_) return std::unexpected("Der Index wird nur der Reihe nach gelesen");
        while (!ziel.empty()) {
            if (teil_ab_ == teil_.size()) {
                if (naechster_ == teile()) return std::unexpected("Der Index ist kürzer als angekündigt");
                teil_.clear();
                teil_ab_ = 0;
                schreibe_teil(naechster_++, teil_);
            }
            const std::size_t n = std::min(ziel.size(), teil_.size() - teil_ab_);
            std::memcpy(ziel.data(), teil_.data() + teil_ab_, n);
            teil_ab_ += n;
            ziel = ziel.subspan(n);
            geliefert_ += n;
        }
        return {};
    }

private:
    std::size_t teile() const { return folge_.size() + 2; }

    void schreibe_teil(std::size_t k, std::string& aus) const {
        if (k == 0) {
            aus += "{\"eintraege\":{";
        } else if (k <= folge_.size()) {
            const auto& [name, eintrag] = *folge_[k - 1];
            if (k > 1) aus += ',';
            haenge_text_an(aus, name);
            aus += ":{\"groesse\":";
            haenge_zahl_an(aus, eintrag.groesse);
            aus += ",\"offset\":";
            // Known when the length was counted: fixed since. Unknown then: the header's
            // offset, even if a read has found the data offset in the meantime.
            haenge_zahl_an(aus, bekannt_[k - 1] ? *eintrag.bekannter_offset() : eintrag.kopf);
            aus += '}';
        } else {
            aus += "},\"groesse\":";
            haenge_zahl_an(aus, projekt_.groesse);
            aus += ",\"kennung\":";
            haenge_text_an(aus, offen_->kennung);
            aus += ",\"name\":";
            haenge_text_an(aus, projekt_.name);
            aus += ",\"oeffnung\":";
            haenge_zahl_an(aus, offen_->oeffnung);
            aus += '}';
        }
    }

    std::shared_ptr<const Offen> offen_;  // keeps the project and its entry order alive
    const Projekt& projekt_;
    const Namensfolge::Folge& folge_;
    std::vector<bool> bekannt_;  // per entry in order: its data offset was known when counted
    std::uint64_t laenge_ = 0;
    std::size_t naechster_ = 0;  // the next part to write
    std::string teil_;           // the part in hand
    std::size_t teil_ab_ = 0;    // its bytes already handed out
    std::uint64_t geliefert_ = 0;
};

}  // namespace

http::Koerperstrom indexstrom(std::shared_ptr<const Offen> offen) {
    auto text = std::make_shared<Indextext>(std::move(offen));
    const std::uint64_t laenge = text->laenge();
    return http::Koerperstrom{laenge, STROM_STUECK,
                              [text](std::uint64_t ab, std::span<std::byte> ziel) { return text->lies(ab, ziel); }};
}

}  // namespace lesedienst
