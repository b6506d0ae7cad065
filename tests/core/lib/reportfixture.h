#pragma once
// A recorder of the errors and notices that reach the error seam.

#include "core/lib/errorseam.h"
#include "platform/base/seamfixture.h"
