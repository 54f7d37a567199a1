#include "ccZip.h"

#include "mZipDLLProc.h"

#include <QFileInfo>

namespace oka {

ccZip::~ccZip()
{
    col_.clear();
}

void ccZip::Init(const QString& chemin)
{
    col_.clear();
    comm_.clear();
    name_ = chemin;
    if (!chemin.isEmpty() && QFileInfo(chemin).isFile())
        mZipDLLProc::liste(*this);
    level_ = 5;
}

int ccZip::AddFile(const QString& motif, bool recursif, bool sansDossiers)
{
    mZipDLLProc::OptionsZip o;
    o.recursif = recursif;
    o.sansDossiers = sansDossiers;
    o.niveau = level_;
    o.ajout = true;
    o.commentaire = !comm_.isEmpty();
    return mZipDLLProc::compresse(*this, o, motif);
}

QString ccZip::GetFile(int n) const
{
    if (n < 1 || n > count())
        return QString();
    return col_.at(n - 1);
}

int ccZip::Decompress(const QString& dossier, const QString& entree)
{
    if (dossier.isEmpty())
        return 1;
    mZipDLLProc::OptionsUnzip o;
    o.recreeDossiers = true;
    o.dossierExtraction = dossier;
    o.entree = entree;
    return mZipDLLProc::extrait(*this, o);
}

int ccZip::LitEntree(const QString& archive, const QString& entree, QByteArray& octets)
{
    return mZipDLLProc::litEntree(archive, entree, octets);
}

int ccZip::Verifie()
{
    return mZipDLLProc::verifie(*this);
}

QString ccZip::GetZipInfo() const
{
    return mZipDLLProc::information();
}

QString cheminEntreeSur(const QString& nomEntree)
{
    QString n = nomEntree;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return QString();
    const bool dossier = n.endsWith(QLatin1Char('/'));
    QStringList parties;
    for (const QString& p : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            return QString();
        if (p == QLatin1String("."))
            continue;
        parties << p;
    }
    if (parties.isEmpty())
        return QString();
    QString r = parties.join(QLatin1Char('/'));
    if (dossier)
        r += QLatin1Char('/');
    return r;
}

} // namespace oka
