#pragma once

#include "components/api_input/api_input_model.h"
#include "tessel/tessel_model.h"
#include "tessel/ts_look.h"

#include <QTimer>
#include <QWidget>

class KeyField;
class QLabel;

// A label over an obscured key field 350 wide with an eye, and no button of its own:
// the host reads the key from ApiInputModel::textController. The field's frame is
// orange while it is not focused and absent while it is. Typing only refreshes the
// component, once, a short while after the last keystroke.
class ApiInput : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ApiInput(ApiInputModel *model, QString label, QString hint, QWidget *parent = nullptr);
    ~ApiInput() override;

    void refresh();

    ApiInputModel *model() const { return m_model.get(); }
    KeyField *keyField() const { return m_field; }
    QString labelText() const;
    // How many times the component refreshed (tests count the debounced ones).
    int refreshCount() const { return m_refreshCount; }
    bool isRefreshPending() const { return m_debounce.isActive(); }

private:
    void applyLook() override;

    TesselModelRef<ApiInputModel> m_model;
    QString m_label;
    QString m_hint;
    QLabel *m_labelView;
    KeyField *m_field;
    QTimer m_debounce;
    int m_refreshCount = 0;
};
