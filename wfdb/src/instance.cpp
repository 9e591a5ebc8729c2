#include "instance.hpp"

namespace wfdb {

Instance &instance() {
    // Never destroyed: exit handlers that flush output files run after static
    // destructors could otherwise have torn the state down.
    static Instance *the_instance = new Instance();
    return *the_instance;
}

}  // namespace wfdb
