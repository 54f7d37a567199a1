// The about box: shown for two seconds at start-up, and for five seconds
// from the main window's logo. It closes itself.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace oka {

class Contexte;
class BoutonImage;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    // `delai`: milliseconds before the box closes itself.
    frmSplash(Contexte& ctx, int delai, QWidget* parent = nullptr);

    // The version line: " Version 6.0.0 du dd-mm-yyyy".
    static QString texteVersion(const QString& version, const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Contexte& ctx_;
    int delai_;
    QTimer* timUnload_ = nullptr;
};

} // namespace oka
