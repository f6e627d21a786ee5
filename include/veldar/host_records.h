/*
 * Records shared by the host SMS service and the VELDAR channel module.
 *
 * The host lays these records out and hands them to the module; the module only
 * reads them, except for the log writer's file state and display list, which it
 * updates in place. Field order follows the host's published offsets: on a 32-bit
 * target the offsets below hold exactly (checked at the end of this file); on
 * 64-bit the same declarations simply widen.
 *
 * Texts are NUL-terminated code-page-936 strings (a null pointer is the empty
 * text); wide texts are NUL-terminated UTF-16. Every object starts with one
 * pointer-sized header field; every gap the host keeps for itself is a
 * pointer-sized reserved field.
 */
#ifndef VELDAR_HOST_RECORDS_H
#define VELDAR_HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t TByteBool;

#if defined(__cplusplus) && (__cplusplus >= 201103L)
typedef char16_t TWideChar;
#else
typedef uint16_t TWideChar;
#endif

#if defined(_WIN32)
/* The Windows critical section (RTL_CRITICAL_SECTION), field for field, so that
 * this header needs no <windows.h>. */
typedef struct TRTLCriticalSection {
    void* DebugInfo;
    int32_t LockCount;
    int32_t RecursionCount;
    void* OwningThread;
    void* LockSemaphore;
    uintptr_t SpinCount;
} TRTLCriticalSection;
#endif

/* Lock guarding the log file; the host initialises and destroys it. */
typedef struct TCriticalSection {
    void* Header;
#if defined(_WIN32)
    TRTLCriticalSection Section;
#else
    pthread_mutex_t Mutex;
#endif
} TCriticalSection;

/* One line waiting for the host's display. Allocated with malloc by the module,
 * Text included; shown and released with free by the host. */
typedef struct TLogContent {
    void* Header;
    int32_t Color; /* Windows colour value, red in the lowest byte */
    char* Text;
} TLogContent;

enum { VELDAR_COLOR_ERROR = 255, VELDAR_COLOR_INFO = 32768 };

/* Entries waiting to be shown. Entries grows with realloc; whoever holds Lock may
 * append to it or take entries out of it. */
typedef struct TDisplayList {
    void* Header;
    TCriticalSection* Lock;
    TLogContent** Entries;
    int32_t Count;
    int32_t Capacity;
} TDisplayList;

/* Size of the host-owned buffer behind TLogFile.CurrentDate ("yyyymmdd" + NUL). */
enum { VELDAR_LOG_DATE_SIZE = 9 };

typedef struct TLogFile {
    void* Header;
    const char* Directory; /*  4: folder of the log files, no trailing separator */
    TByteBool OpenFailed;  /*  8 */
    void* Reserved12;      /* 12 */
    int32_t Handle;        /* 16: operating-system handle, <= 0 means none */
    TByteBool FixedName;   /* 20 */
    TByteBool Daily;       /* 21 */
    char* CurrentDate;     /* 24: host buffer of VELDAR_LOG_DATE_SIZE bytes */
    int32_t MaxLines;      /* 28 */
    int32_t LineCount;     /* 32 */
} TLogFile;

typedef struct TLogWriter {
    void* Header;
    TDisplayList* DisplayQueue; /*  4 */
    TCriticalSection* FileLock; /*  8 */
    TLogFile* LogFile;          /* 12 */
} TLogWriter;

typedef struct TOperatorInfo {
    void* Header;
    const char* OperatorCode; /* 4 */
} TOperatorInfo;

/* The host's open connection to the platform database. */
typedef struct THostPlatformConnection {
    void* Header;
    const char* ConnectionString; /* ADO-style connection string */
    void* OdbcConnection;         /* the host's open ODBC connection handle (SQLHDBC) */
} THostPlatformConnection;

typedef struct TDataModule {
    void* Header;
    void* Reserved[22];                          /*  4 .. 88 */
    THostPlatformConnection* PlatformConnection; /* 92 */
    void* Reserved96;                            /* 96 */
    void* Reserved100;                           /* 100 */
    void* SkinList;                              /* 104 */
} TDataModule;

typedef struct TAdvertItem {
    void* Header;
    void* Reserved4;
    void* Reserved8;
    const TWideChar* Text;  /* 12 */
    const char* ValidUntil; /* 16: "yyyy-mm-dd", empty for no end */
} TAdvertItem;

typedef struct TAdvertCollection {
    void* Header;
    const TAdvertItem* Items; /* array of Count items, in collection order */
    int32_t Count;
} TAdvertCollection;

typedef struct TSmsRules {
    void* Header;
    int32_t MaxLength;                /*  4 */
    TByteBool CutAtLimit;             /*  8 */
    const char* MobilePrefixes;       /* 12 */
    const char* UnicomPrefixes;       /* 16 */
    const char* TelecomPrefixes;      /* 20 */
    TByteBool NumberParts;            /* 24 */
    const TWideChar* PartPattern;     /* 28 */
    const TAdvertCollection* Adverts; /* 32 */
} TSmsRules;

/* Slots of TModuleSwitches.InUse: one per channel of the platform whose pipes
 * the jam-warning dialog can offer. The host's built-in channel has no
 * library; its pipe list stands in OwnChannelPipes. */
enum {
    VELDAR_SWITCH_OWN_CHANNEL = 0, /* the host's built-in channel, code 1 */
    VELDAR_SWITCH_TESSAR = 1,      /* channel 3 */
    VELDAR_SWITCH_MORAVA = 2,      /* channel 5 */
    VELDAR_SWITCH_KELPIN = 3,      /* channel 9 */
    VELDAR_SWITCH_OSTRAL = 4,      /* channel 12 */
    VELDAR_SWITCH_SLOTS = 8
};

typedef struct TModuleSwitches {
    void* Header;
    TByteBool InUse[VELDAR_SWITCH_SLOTS]; /* 4: non-zero while that channel is in use */
    const char* OwnChannelPipes;          /* 12: the built-in channel's pipes, "no,name;no,name" */
} TModuleSwitches;

typedef struct THostContext {
    void* Header;
    void* Reserved4;
    TOperatorInfo* OperatorInfo;     /*  8 */
    TDataModule* DataModule;         /* 12 */
    TLogWriter* Log;                 /* 16 */
    void* Reserved20;                /* 20 */
    TSmsRules* SmsRules;             /* 24 */
    TModuleSwitches* ModuleSwitches; /* 28 */
    const char* UpPackageFlag;       /* 32 */
    TByteBool ServiceRunning;        /* 36 */
} THostContext;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define VELDAR_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VELDAR_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
#define VELDAR_AT(type, field, off) VELDAR_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field)
VELDAR_AT(THostContext, OperatorInfo, 8);
VELDAR_AT(THostContext, DataModule, 12);
VELDAR_AT(THostContext, Log, 16);
VELDAR_AT(THostContext, SmsRules, 24);
VELDAR_AT(THostContext, ModuleSwitches, 28);
VELDAR_AT(THostContext, UpPackageFlag, 32);
VELDAR_AT(THostContext, ServiceRunning, 36);
VELDAR_AT(TOperatorInfo, OperatorCode, 4);
VELDAR_AT(TDataModule, PlatformConnection, 92);
VELDAR_AT(TDataModule, SkinList, 104);
VELDAR_AT(TSmsRules, MaxLength, 4);
VELDAR_AT(TSmsRules, CutAtLimit, 8);
VELDAR_AT(TSmsRules, MobilePrefixes, 12);
VELDAR_AT(TSmsRules, UnicomPrefixes, 16);
VELDAR_AT(TSmsRules, TelecomPrefixes, 20);
VELDAR_AT(TSmsRules, NumberParts, 24);
VELDAR_AT(TSmsRules, PartPattern, 28);
VELDAR_AT(TSmsRules, Adverts, 32);
VELDAR_AT(TAdvertItem, Text, 12);
VELDAR_AT(TAdvertItem, ValidUntil, 16);
VELDAR_AT(TModuleSwitches, InUse, 4);
VELDAR_AT(TModuleSwitches, OwnChannelPipes, 12);
VELDAR_AT(TLogWriter, DisplayQueue, 4);
VELDAR_AT(TLogWriter, FileLock, 8);
VELDAR_AT(TLogWriter, LogFile, 12);
VELDAR_AT(TLogFile, Directory, 4);
VELDAR_AT(TLogFile, OpenFailed, 8);
VELDAR_AT(TLogFile, Handle, 16);
VELDAR_AT(TLogFile, FixedName, 20);
VELDAR_AT(TLogFile, Daily, 21);
VELDAR_AT(TLogFile, CurrentDate, 24);
VELDAR_AT(TLogFile, MaxLines, 28);
VELDAR_AT(TLogFile, LineCount, 32);
#if defined(_WIN32)
VELDAR_AT(TCriticalSection, Section, 4);
VELDAR_STATIC_ASSERT(sizeof(TCriticalSection) == 28, "TCriticalSection size");
#endif
#undef VELDAR_AT
#endif

#endif /* VELDAR_HOST_RECORDS_H */
