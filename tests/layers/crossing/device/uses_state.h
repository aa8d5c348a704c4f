// A device file that reaches up into the application's state: the layer
// check must refuse it.
#include "state/app_state.h"
