#include "play/scroll_axis.h"

namespace {
cScrollAxis gScrollX;
cScrollAxis gScrollY;
}  // namespace

cScrollAxis& PlayScrollX() { return gScrollX; }
cScrollAxis& PlayScrollY() { return gScrollY; }
