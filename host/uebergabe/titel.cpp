/*
 * Joins name, dash and product; an empty name keeps the dash.
 */
#include "uebergabe/titel.hpp"

namespace uebergabe {

std::string fenstertitel(std::string_view name) {
    std::string titel(name);
    titel += " \u2013 ";
    titel += PRODUKT;
    return titel;
}

}  // namespace uebergabe
