#include "runtime/PVPresentationPrograms.h"

#include "platform/X11InputLayer.h"
#include "runtime/ImpressBackend.h"
#include "runtime/PVPresentationBackend.h"

#include <memory>

void PVPresentationPrograms::install()
{
    // Installs ImpressBackend, built on the shared X11 input layer, for the second role; the first
    // role keeps its not-installed backend.
    PVPresentationBackends::setBackend(PVPresentationRole::Second,
                                       std::make_shared<ImpressBackend>(X11InputLayer::shared()));
}
