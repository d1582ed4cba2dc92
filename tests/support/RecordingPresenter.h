#pragma once

#include "platform/services/Dialogs.h"

#include <functional>
#include <vector>

// Records every box instead of showing it and dismisses it at once, after
// running whileShown (if set) as if the operator acted while it was open.
class RecordingPresenter final : public platform::DialogPresenter {
public:
    void present(const platform::DialogRequest& request) override;

    std::vector<platform::DialogRequest> shown;
    std::function<void(const platform::DialogRequest&)> whileShown;

    // The presenter the test main installed; tests clear it in SetUp.
    static RecordingPresenter& instance();
    static void setDefault(RecordingPresenter* presenter);
};
