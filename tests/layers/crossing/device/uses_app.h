// A device file that reaches up into the application: check_layers must refuse it.
#include "app/app_state.h"
