/* wfdb.h: public C interface of the WFDB library (10.4 interface level).
 *
 * Types, records, constants and functions are declared exactly as the 10.4-era
 * header declares them, so that code written against an installed WFDB library
 * builds unchanged against this one, and the other way round.
 */
#ifndef wfdb_WFDB_H
#define wfdb_WFDB_H

#define WFDB_MAJOR 10
#define WFDB_MINOR 4
#define WFDB_RELEASE 25
#define WFDB_NETFILES 1

/* Scalar types */
typedef int WFDB_Sample;         /* a sample value, in analog-to-digital units */
typedef long WFDB_Time;          /* a time, in sample intervals */
typedef long WFDB_Date;          /* a Julian day number */
typedef double WFDB_Frequency;   /* a frequency, in Hz */
typedef double WFDB_Gain;        /* analog-to-digital units per physical unit */
typedef unsigned int WFDB_Group; /* a signal group number */
typedef unsigned int WFDB_Signal;    /* a signal number */
typedef unsigned int WFDB_Annotator; /* an annotator number */

/* Function-type names, as the library's own declarations use them */
#define FINT int
#define FLONGINT long
#define FSTRING char *
#define FCONSTSTRING const char *
#define FDATE WFDB_Date
#define FDOUBLE double
#define FFREQUENCY WFDB_Frequency
#define FSAMPLE WFDB_Sample
#define FSITIME WFDB_Time
#define FVOID void

/* Array sizes kept for source compatibility; none is a limit of the library */
#define WFDB_MAXANN 2
#define WFDB_MAXSIG 32
#define WFDB_MAXSPF 4
#define WFDB_MAXRNL 20   /* record name length */
#define WFDB_MAXUSL 20   /* units string length */
#define WFDB_MAXDSL 60   /* signal description length */

/* Annotator file modes (WFDB_Anninfo.stat) */
#define WFDB_READ 0
#define WFDB_WRITE 1
#define WFDB_AHA_READ 2
#define WFDB_AHA_WRITE 3

/* getvec modes (setgvmode) */
#define WFDB_LOWRES 0
#define WFDB_HIGHRES 1
#define WFDB_GVPAD 2

#define WFDB_INVALID_SAMPLE (-32768)
#define WFDB_DEFFREQ 250.0
#define WFDB_DEFGAIN 200.0
#define WFDB_DEFRES 12

/* Calibration pulse shapes and couplings (WFDB_Calinfo.caltype) */
#define WFDB_AC_COUPLED 0
#define WFDB_DC_COUPLED 1
#define WFDB_CAL_SQUARE 2
#define WFDB_CAL_SINE 4
#define WFDB_CAL_SAWTOOTH 6
#define WFDB_CAL_UNDEF 8

/* Signal storage formats */
#define WFDB_FMT_LIST {0, 8, 16, 61, 80, 160, 212, 310, 311, 24, 32, 508, 516, 524}
#define WFDB_NFMTS 14

typedef struct WFDB_siginfo {
    char *fname;          /* signal file name */
    char *desc;           /* signal description */
    char *units;          /* physical units (NULL: millivolts) */
    WFDB_Gain gain;       /* adu per physical unit (0: uncalibrated) */
    WFDB_Sample initval;  /* value of sample 0 */
    WFDB_Group group;     /* signal group number */
    int fmt;              /* storage format */
    int spf;              /* samples per frame */
    int bsize;            /* block size in bytes (0: not blocked) */
    int adcres;           /* ADC resolution in bits */
    int adczero;          /* ADC output for 0 V input */
    int baseline;         /* sample value of 0 physical units */
    long nsamp;           /* number of frames (0: unspecified) */
    int cksum;            /* 16-bit checksum of all samples */
} WFDB_Siginfo;

typedef struct WFDB_calinfo {
    double low;           /* low calibration pulse level */
    double high;          /* high calibration pulse level */
    double scale;         /* customary plotting scale (physical units per cm) */
    char *sigtype;        /* signal type */
    char *units;          /* physical units */
    int caltype;          /* calibration pulse shape and coupling */
} WFDB_Calinfo;

typedef struct WFDB_anninfo {
    char *name;           /* annotator name (file suffix) */
    int stat;             /* WFDB_READ, WFDB_WRITE, WFDB_AHA_READ or WFDB_AHA_WRITE */
} WFDB_Anninfo;

typedef struct WFDB_ann {
    WFDB_Time time;       /* annotation time, in sample intervals */
    char anntyp;          /* annotation code */
    signed char subtyp;   /* subtype */
    unsigned char chan;   /* channel */
    signed char num;      /* annotator-defined number */
    unsigned char *aux;   /* NULL, or a byte count followed by that many bytes */
} WFDB_Annotation;

#ifdef __cplusplus
extern "C" {
#endif

/* Opening and closing */
extern FINT annopen(char *record, WFDB_Anninfo *aiarray, unsigned int nann);
extern FINT isigopen(char *record, WFDB_Siginfo *siarray, int nsig);
extern FINT osigopen(char *record, WFDB_Siginfo *siarray, unsigned int nsig);
extern FINT osigfopen(WFDB_Siginfo *siarray, unsigned int nsig);
extern FINT wfdbinit(char *record, WFDB_Anninfo *aiarray, unsigned int nann,
                     WFDB_Siginfo *siarray, unsigned int nsig);
extern FINT findsig(char *signame);
extern FVOID iannclose(WFDB_Annotator an);
extern FVOID oannclose(WFDB_Annotator an);
extern FVOID wfdbquit(void);
extern FVOID wfdbflush(void);
extern FVOID isigclose(void);

/* Signals */
extern FINT getspf(void);
extern FVOID setgvmode(int mode);
extern FINT getgvmode(void);
extern FINT setifreq(WFDB_Frequency freq);
extern FFREQUENCY getifreq(void);
extern FINT getvec(WFDB_Sample *vector);
extern FINT getframe(WFDB_Sample *vector);
extern FINT putvec(WFDB_Sample *vector);
extern FINT isigsettime(WFDB_Time t);
extern FINT isgsettime(WFDB_Group g, WFDB_Time t);
extern FSITIME tnextvec(WFDB_Signal s, WFDB_Time t);
extern FSAMPLE sample(WFDB_Signal s, WFDB_Time t);
extern FINT sample_valid(void);

/* Annotations */
extern FINT getann(WFDB_Annotator a, WFDB_Annotation *annot);
extern FINT ungetann(WFDB_Annotator a, WFDB_Annotation *annot);
extern FINT putann(WFDB_Annotator a, WFDB_Annotation *annot);
extern FINT iannsettime(WFDB_Time t);
extern FVOID setafreq(WFDB_Frequency f);
extern FFREQUENCY getafreq(void);

/* Annotation codes */
extern FSTRING ecgstr(int annotation_code);
extern FINT strecg(char *annotation_mnemonic_string);
extern FINT setecgstr(int annotation_code, char *annotation_mnemonic_string);
extern FSTRING annstr(int annotation_code);
extern FINT strann(char *annotation_mnemonic_string);
extern FINT setannstr(int annotation_code, char *annotation_mnemonic_string);
extern FSTRING anndesc(int annotation_code);
extern FINT setanndesc(int annotation_code, char *annotation_description);
extern FINT wfdb_isann(int code);
extern FINT wfdb_isqrs(int code);
extern FINT wfdb_setisqrs(int code, int newval);
extern FINT wfdb_map1(int code);
extern FINT wfdb_setmap1(int code, int newval);
extern FINT wfdb_map2(int code);
extern FINT wfdb_setmap2(int code, int newval);
extern FINT wfdb_ammap(int code);
extern FINT wfdb_mamap(int code, int subtype);
extern FINT wfdb_annpos(int code);
extern FINT wfdb_setannpos(int code, int newval);

/* Times, dates and amplitudes */
extern FSTRING timstr(WFDB_Time t);
extern FSTRING mstimstr(WFDB_Time t);
extern FSITIME strtim(char *time_string);
extern FSTRING datstr(WFDB_Date d);
extern FDATE strdat(char *date_string);
extern FINT adumuv(WFDB_Signal s, WFDB_Sample a);
extern FSAMPLE muvadu(WFDB_Signal s, int microvolts);
extern FDOUBLE aduphys(WFDB_Signal s, WFDB_Sample a);
extern FSAMPLE physadu(WFDB_Signal s, double v);

/* Calibration */
extern FINT calopen(char *calibration_filename);
extern FINT getcal(char *description, char *units, WFDB_Calinfo *cal);
extern FINT putcal(WFDB_Calinfo *cal);
extern FINT newcal(char *calibration_filename);
extern FVOID flushcal(void);

/* Headers and info strings */
extern FSTRING getinfo(char *record);
extern FINT putinfo(char *info);
extern FINT newheader(char *record);
extern FINT setheader(char *record, WFDB_Siginfo *siarray, unsigned int nsig);
extern FINT setmsheader(char *record, char **segnames, unsigned int nsegments);
extern FINT wfdbgetskew(WFDB_Signal s);
extern FVOID wfdbsetiskew(WFDB_Signal s, int skew);
extern FVOID wfdbsetskew(WFDB_Signal s, int skew);
extern FLONGINT wfdbgetstart(WFDB_Signal s);
extern FVOID wfdbsetstart(WFDB_Signal s, long bytes);
extern FINT wfdbputprolog(char *prolog, long bytes, WFDB_Signal s);

/* Record parameters */
extern FFREQUENCY sampfreq(char *record);
extern FINT setsampfreq(WFDB_Frequency sampling_frequency);
extern FFREQUENCY getcfreq(void);
extern FVOID setcfreq(WFDB_Frequency counter_frequency);
extern FDOUBLE getbasecount(void);
extern FVOID setbasecount(double count);
extern FINT setbasetime(char *time_string);

/* Library control */
extern FVOID wfdbquiet(void);
extern FVOID wfdbverbose(void);
extern FSTRING wfdberror(void);
extern FVOID setwfdb(char *database_path_string);
extern FSTRING getwfdb(void);
extern FINT setibsize(int input_buffer_size);
extern FINT setobsize(int output_buffer_size);
extern FSTRING wfdbfile(char *file_type, char *record);
extern FVOID wfdbmemerr(int exit_on_error);
extern FCONSTSTRING wfdbversion(void);
extern FCONSTSTRING wfdbldflags(void);
extern FCONSTSTRING wfdbcflags(void);
extern FCONSTSTRING wfdbdefwfdb(void);
extern FCONSTSTRING wfdbdefwfdbcal(void);

#ifdef __cplusplus
}
#endif

#endif /* wfdb_WFDB_H */
