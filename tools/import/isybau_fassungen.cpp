// The ISYBAU XML versions this importer reads. 2006 states no reference system in its
// master data (it is recognised from the coordinates); 2013 and 2017 carry CRSLage.
#include "leser.hpp"

namespace rvimport {

const IsybauFassung ISYBAU_2006{"2006", false, {"Fotodatei", "Fotobezeichnung"}, {"Timecode", "Videozaehler"}};
const IsybauFassung ISYBAU_2013{"2013", true, {"Fotodatei"}, {"Timecode"}};
const IsybauFassung ISYBAU_2017{"2017", true, {"Fotodatei"}, {"Timecode"}};

}  // namespace rvimport
