#pragma once
// A deliberate upward include: the layer check must refuse this tree.
#include "app/Tfomenu.h"
