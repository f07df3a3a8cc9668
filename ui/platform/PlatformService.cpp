/*
 * Holds the process's one service, made on first use, and lets another take its place.
 */
#include "platform/PlatformService.h"

#include "platform/QtPlatformService.h"

namespace {

std::unique_ptr<PlatformService>& Installed() {
    static std::unique_ptr<PlatformService> service;
    return service;
}

}  // namespace

void PlatformService::DialogGoingModal(CDialog&) {}

PlatformService& PlatformService::Current() {
    std::unique_ptr<PlatformService>& service = Installed();
    if (!service) {
        service = std::make_unique<QtPlatformService>();
    }
    return *service;
}

std::unique_ptr<PlatformService> PlatformService::Install(
    std::unique_ptr<PlatformService> service) {
    // Moved out before the slot is overwritten, so the caller owns the old service and can
    // reinstall it; null if none existed.
    std::unique_ptr<PlatformService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}
