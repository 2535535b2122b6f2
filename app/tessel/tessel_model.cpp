/*
 * Runs a model's one-time set-up, its change-then-refresh step and its conditional disposal.
 */
#include "tessel_model.h"

void TesselModel::_init(QWidget *context)
{
    if (m_initialized)
        return;
    initState(context);
    // Set only after initState returns, so a throw there leaves the model uninitialised.
    m_initialized = true;
}

TesselModel &TesselModel::setOnUpdate(std::function<void()> callback)
{
    m_updateCallback = std::move(callback);
    return *this;
}

void TesselModel::updatePage(const std::function<void()> &change)
{
    if (change)
        change();
    if (m_updateCallback)
        m_updateCallback();
}

void TesselModel::maybeDispose()
{
    if (disposeWithView)
        dispose();
}
