#include "os/desktop_option.h"

namespace velto {

// No desktop here has the option: nothing to read, nothing to change.
int systemParametersRequest(unsigned, unsigned, void*, unsigned) { return 0; }

}  // namespace velto
