// project.json into records: the keys the viewer reads, numbers given as text, keys of the
// wrong type taken as missing, and the parser's message for a file that is not JSON.
#include <gtest/gtest.h>

#include "format/projekt_daten.hpp"

namespace {

// One document holds a fully filled pipe, H1, and a pipe with unusable values, H2, so the test
// also shows that bad values in one record neither reject the file nor disturb its neighbour.
TEST(ProjektDaten, LiestLeitungenUndFeststellungen) {
    const auto p = rvformat::lies_projekt(R"({
      "name": "Musterstraße 5",
      "leitungen": [
        {"id": "H1", "achse": [[0,0,10],[12.5,0,9.8],[12.5,4,9.7]], "inspektionslaenge": 16.4, "dn": 150,
         "material": "PVCM", "fliessrichtung": "gegen", "richtungHinweis": "geschätzt",
         "feststellungen": [
           {"station": 3.2, "code": "BAB", "text": "Riss", "uhr": [2, 4], "klasse": "B", "foto": "fotos/1.jpg",
            "xmlZeit": "00:01:05", "xmlZeitSek": 65},
           {"station": 7, "code": "AEC", "text": "Profilwechsel", "wert1": "200"},
           {"station": 9, "code": "BDB", "text": "Hinweis", "uhr": [0]}
         ],
         "abzweige": [{"basis": [1,0,10], "spitze": [1,1,10]}],
         "videos": [{"pfad": "video/h1.mp4", "synchronisation": {"status": "bestaetigt", "anker": []}}]},
        {"id": "H2", "achse": [[0,0,0],[1,0,0]], "dn": "breit", "material": 7}
      ],
      "schaechte": [{"name": "S1", "mitte": [0,0,11], "radius": 0.5, "sohle": 8.9}],
      "gebaeude": [[[0,0,0],[5,0,0],[5,5,0]]],
      "massnahmen": [{"id": "M1"}]
    })");
    // Stops the test here on failure, because every later line reaches into the result, which
    // holds no value after an error.
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->name, "Musterstraße 5");
    // The count is asserted before the unchecked [] access below; a wrong count ends the test
    // instead of reading past the vector.
    ASSERT_EQ(p->leitungen.size(), 2u);
    const auto& h1 = p->leitungen[0];
    EXPECT_EQ(h1.achse.size(), 3u);
    EXPECT_EQ(h1.inspektionslaenge, 16.4);
    EXPECT_EQ(h1.fliessrichtung, "gegen");
    ASSERT_EQ(h1.feststellungen.size(), 3u);
    EXPECT_EQ(h1.feststellungen[0].uhr, (std::vector<double>{2, 4}));
    EXPECT_EQ(h1.feststellungen[0].xmlZeitSek, 65);
    EXPECT_EQ(h1.feststellungen[1].wert1, 200);  // numeric text
    // The second finding has no "uhr" key at all, which must give an empty list and not an error.
    EXPECT_TRUE(h1.feststellungen[1].uhr.empty());
    EXPECT_EQ(h1.videos.at(0).synchronisationStatus, "bestaetigt");
    // at() throws when the list is empty, so a lost record fails the test without a size check of
    // its own.
    EXPECT_EQ(h1.abzweige.at(0).spitze, (rvformat::Position{1, 1, 10}));

    const auto& h2 = p->leitungen[1];
    EXPECT_FALSE(h2.dn);        // "breit" is no number
    EXPECT_FALSE(h2.material);  // wrong type: as if missing
    EXPECT_FALSE(h2.inspektionslaenge);
    EXPECT_TRUE(h2.videos.empty());

    EXPECT_EQ(p->schaechte.at(0).sohle, 8.9);
    EXPECT_EQ(p->gebaeude.at(0).size(), 3u);
    EXPECT_TRUE(p->roh.contains("massnahmen"));  // feature sections stay available
}

TEST(ProjektDaten, KeinJson) {
    // The text ends inside an open array. Only a fragment of the message is compared, which leaves
    // the parser free to add details around it.
    const auto p = rvformat::lies_projekt("{\"leitungen\": [");
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().find("parse error"), std::string::npos) << p.error();
}

}  // namespace
