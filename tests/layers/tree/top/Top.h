// Includes from a layer of a level below that top_layer does not use.
#include "base/Base.h"
