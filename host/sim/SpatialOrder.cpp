#include "SpatialOrder.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/random_number_generator.hpp>

namespace sim {

// The generator and its seed as the library's spatial sort has them.
struct SpatialShuffle::Generator {
    boost::rand48 random;
    boost::random_number_generator<boost::rand48, std::ptrdiff_t> targets{random};
};

SpatialShuffle::SpatialShuffle() : generator(std::make_unique<Generator>()) {}

SpatialShuffle::~SpatialShuffle() = default;

std::ptrdiff_t SpatialShuffle::Next(std::ptrdiff_t n)
{
    return generator->targets(n);
}

}  // namespace sim
