/*
 * Creates the shared state once and publishes its pointer.
 */
#include "instance.hpp"

namespace wfdb {

std::atomic<Instance *> made_instance{nullptr};

Instance *make_instance() {
    static Instance *const the_instance = new Instance();
    // Pairs with the acquire load in instance_made(), so readers see constructed state.
    made_instance.store(the_instance, std::memory_order_release);
    return the_instance;
}

}  // namespace wfdb
