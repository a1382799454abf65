#pragma once
// A check box whose box stands to the right of its text (the curve column).

#include <QCheckBox>

namespace dc::window {

class TextFirstCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TextFirstCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace dc::window
