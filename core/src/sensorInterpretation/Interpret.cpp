/*
 * Zeroes a sample's angular velocity when its flags mark a device glitch.
 */
#include "sensorInterpretation/Interpret.h"

namespace vnx {

using qdVectorFixed::Vector3;

void Interpret::rsGlitchSuppress(std::uint32_t sampleFlags, Vector3& rs) const
{
    // Other flag bits leave rs untouched.
    if (sampleFlags & kSampleFlagGlitch)
        rs = Vector3::zeros();
}

} // namespace vnx
