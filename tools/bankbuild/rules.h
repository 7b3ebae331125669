#pragma once
// Every rule the program relies on about the bank, checked before anything
// is written: which indices exist and in what order, sizes, spacing, slots,
// the stand and topper boxes, the markers' black edges and the texture.
#include <vector>

#include "picture.h"
#include "problems.h"

namespace bankbuild {

// pictures: in catalogue order. Adds one problem per broken rule and picture.
void checkRules(const std::vector<Picture>& pictures, Problems& problems);

}  // namespace bankbuild
