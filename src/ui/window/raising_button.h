#pragma once
// A flat push button that shows its raised face while the cursor is over it.

#include <QPushButton>

namespace dc::window {

class RaisingButton : public QPushButton {
    Q_OBJECT
public:
    explicit RaisingButton(const QString& text, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace dc::window
