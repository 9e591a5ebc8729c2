#include "instance.hpp"

// instance() is defined inline in instance.hpp.
