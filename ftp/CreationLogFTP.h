// The depot-server parameters window: seven boxes Saisie(0) to Saisie(6), one
// per key of rw_ftp.dat in file order (each box carries its key in its tag),
// the check box Coche_TLSExige ([TLS_EXIGE]), the box Saisie_ClePubliqueMaj
// for the updates' public key ([CLE_PUBLIQUE_MAJ], read-only when the
// installation's configuration.txt sets one), and Btn_Quitter, which writes
// the file and closes the window.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace oka {

class Contexte;

class CreationLogFTP : public QDialog {
    Q_OBJECT
public:
    explicit CreationLogFTP(const Contexte& ctx, QWidget* parent = nullptr);
    ~CreationLogFTP() override;

    QLineEdit* saisie(int i) const { return saisies_.value(i); }
    QCheckBox* tlsExige() const { return tlsExige_; }
    QLineEdit* clePublique() const { return cle_; }

    // Btn_Quitter: writes rw_ftp.dat from the boxes and closes the window.
    // When the file cannot be written the user is told and the window stays.
    void enregistre();

private:
    void charge();

    const Contexte& ctx_;
    QList<QLineEdit*> saisies_;        // Saisie(0) .. Saisie(6)
    QCheckBox* tlsExige_ = nullptr;    // Coche_TLSExige
    QLineEdit* cle_ = nullptr;         // Saisie_ClePubliqueMaj
    QLabel* noteCle_ = nullptr;        // Etiq_NoteCle: the installation sets the key
    QString cleFichier_;               // the key rw_ftp.dat holds, kept when the box is read-only
    QLabel* aide_ = nullptr;           // Etiq_Aide: why a character was refused
    QPushButton* quitter_ = nullptr;   // Btn_Quitter
};

} // namespace oka
