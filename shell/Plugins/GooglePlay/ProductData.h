// A store product as the store describes it, for the game logic; the shell neither reads nor
// writes it. Not serializable.
#pragma once

#include <string>

class ProductData {
public:
    std::string id;
    std::string localname;
    std::string localprice;
    std::string localDescription;
};
