/*
 * Records each request and runs the optional hook. instance dereferences a file-static pointer, so
 * setDefault must run first.
 */
#include "tests/support/RecordingPresenter.h"

namespace {
RecordingPresenter* defaultPresenter = nullptr;
}

void RecordingPresenter::present(const platform::DialogRequest& request)
{
    shown.push_back(request);
    if (whileShown) whileShown(request);
}

RecordingPresenter& RecordingPresenter::instance()
{
    return *defaultPresenter;
}

void RecordingPresenter::setDefault(RecordingPresenter* presenter)
{
    defaultPresenter = presenter;
}
