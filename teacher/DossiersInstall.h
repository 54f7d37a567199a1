// The installation folders window: where the establishment folder, the
// documents folder and the buffer folder lie. It writes into chemins.txt of
// the application folder only the folders that differ from its defaults;
// they take effect at the next start.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace oka {

class Contexte;

// The presets' texts, stored exactly so (placeholders and backslashes), so
// that an installation prepared on one platform works on the other: the
// start-up replaces the placeholders and reads '\' as a folder separator.
namespace prereglage {
inline const QString cleUSB[3] = {QStringLiteral("{app}Bilans\\"), QStringLiteral("{app}Sorties\\"),
                                  QStringLiteral("{app}Tampon\\")};
inline const QString reseau[3] = {QStringLiteral("{app}Bilans\\"), QStringLiteral("{tmp}OKA6_Sorties\\"),
                                  QStringLiteral("{tmp}OKA6_Tampon\\")};
} // namespace prereglage

class DossiersInstall : public QDialog {
    Q_OBJECT
public:
    explicit DossiersInstall(Contexte& ctx, QWidget* parent = nullptr);

    // The rows: 0 establishment, 1 documents, 2 buffer.
    static constexpr int NB_LIGNES = 3;
    QLineEdit* saisie(int i) const { return saisies_[i]; }
    QString defaut(int i) const { return defauts_[i]; }

    void parDefaut();          // Btn_Defaut
    void cleUSB();             // Btn_CleUSB
    void reseau();             // Btn_Reseau
    void parcourir(int i);     // Btn_Parcourir(i)
    void ligneParDefaut(int i);// Btn_ParDefaut(i)
    void applique();           // Btn_Ok

    // The record Btn_Ok writes: one line per row that differs from its
    // default, sorted; empty when every row has its default.
    QString enregistrement() const;

private:
    void construit();

    Contexte& ctx_;
    QString defauts_[NB_LIGNES];
    QLineEdit* saisies_[NB_LIGNES] = {};
};

} // namespace oka
