/*
 * Plays one session on a core driver: it is stepped until maxActions is reached or the input bytes
 * run out, then ended.
 */
#include "corefuzzsession.h"

#include "coredriver.h"
#include "entropy.h"
#include "inputreport.h"
#include "invariantchecker.h"

void CoreFuzzSession::initialise()
{
    InputReport::install();
}

void CoreFuzzSession::run(const uint8_t *data, size_t size)
{
    Entropy entropy(data, size);
    play(entropy);
}

bool CoreFuzzSession::generate(uint64_t seed, const QString &path)
{
    return InputReport::generate(seed, path, &CoreFuzzSession::play);
}

void CoreFuzzSession::play(Entropy &entropy)
{
    InvariantChecker checker(&InputReport::failed);
    CoreDriver driver(entropy, checker, CoreDriver::Options());
    driver.setTrace(qEnvironmentVariableIsSet("PAPANEL_FUZZ_TRACE"));
    InputReport::setRecentActions([&driver] { return driver.recentActions(); });
    driver.startSession();
    for (int i = 0; i < maxActions && !entropy.exhausted(); ++i) {
        if (!driver.step())
            break;
    }
    driver.endSession();
    // The callback refers to the local driver, so it is withdrawn before the driver is destroyed.
    InputReport::setRecentActions({});
}
