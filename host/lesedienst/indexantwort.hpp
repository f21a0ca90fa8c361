#pragma once
// The index of the open project as a body that is written while it is sent: a few hundred
// readers of a project with a hundred thousand entries hold one piece each, not the whole
// index text of several megabytes.
#include "http/koerperstrom.hpp"
#include "lesedienst/wahl.hpp"

namespace lesedienst {

// The compact JSON of the index, keys in byte-wise order:
//   {"eintraege":{NAME:{"groesse":G,"offset":O},…},"groesse":G,"kennung":K,"name":N,"oeffnung":Z}
// Its length is counted before the first byte goes out; an offset that becomes known while the
// body is sent is left out of it (the header offset stays), so the bytes match that length.
// `offen` must hold a project.
http::Koerperstrom indexstrom(std::shared_ptr<const Offen> offen);

}  // namespace lesedienst
