#include "ccZip.h"

#include "mZipDLLProc.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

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

namespace {

// Archives up to this size are read whole into memory: a questionnaire is a
// few hundred kilobytes, and the ZIP library reads up to 64 KiB from the end
// of any archive to find its directory anyway.
constexpr qint64 kLectureEntiere = qint64(1) << 20;
// The largest entry read into memory (as mZipDLLProc::litEntree).
constexpr qint64 kEntreeMaximum = qint64(64) * 1024 * 1024;

// The entry `entree` of an archive already open, read whole; the codes of
// mZipDLLProc::litEntree.
int litEntreeOuverte(zip_t* za, const QString& entree, QByteArray& octets)
{
    const zip_int64_t idx = zip_name_locate(za, entree.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    zip_stat_init(&st);
    if (idx < 0 || zip_stat_index(za, zip_uint64_t(idx), 0, &st) != 0
        || ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        || ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > kEntreeMaximum))
        return mZipDLLProc::Avertissement;
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(idx), 0);
    if (!f)
        return mZipDLLProc::Avertissement;
    int code = mZipDLLProc::Ok;
    if (st.valid & ZIP_STAT_SIZE)
        octets.reserve(qsizetype(st.size));
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t lu = zip_fread(f, tampon.data(), zip_uint64_t(tampon.size()));
        if (lu < 0 || octets.size() + lu > kEntreeMaximum) {
            code = mZipDLLProc::Avertissement;
            octets.clear();
            break;
        }
        if (lu == 0)
            break;
        octets.append(tampon.constData(), qsizetype(lu));
    }
    zip_fclose(f);
    return code;
}

} // namespace

int ccZip::LitEntree(const QString& archive, const QString& entree, QByteArray& octets, bool* presente)
{
    octets.clear();
    if (presente)
        *presente = false;
    QFile fichier(archive);
    if (!fichier.open(QIODevice::ReadOnly)) {
        // Missing, a folder, or a file that does not open: the reading by
        // path says which.
        if (presente)
            *presente = QFileInfo(archive).isFile();
        return mZipDLLProc::litEntree(archive, entree, octets);
    }
    if (presente)
        *presente = true;
    const qint64 taille = fichier.size();
    // An empty file is no archive for the reading by path, while an empty
    // buffer is an empty archive for the ZIP library: left to the former.
    if (taille == 0 || taille > kLectureEntiere || fichier.isSequential())
        return mZipDLLProc::litEntree(archive, entree, octets);
    const QByteArray contenu = fichier.read(taille + 1);
    fichier.close();
    if (contenu.size() != taille)   // changed while read, or a read error
        return mZipDLLProc::litEntree(archive, entree, octets);

    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(contenu.constData(), zip_uint64_t(contenu.size()), 0, &e);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &e) : nullptr;
    const int erreur = zip_error_code_zip(&e);
    zip_error_fini(&e);
    if (!za) {
        if (source)
            zip_source_free(source);
        // An entry name that claims UTF-8 and is not makes the ZIP library
        // refuse the archive: the reading by path knows how to read it.
        if (erreur == ZIP_ER_INCONS)
            return mZipDLLProc::litEntree(archive, entree, octets);
        return mZipDLLProc::ArchiveIllisible;
    }
    const int code = litEntreeOuverte(za, entree, octets);
    zip_discard(za);
    return code;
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
