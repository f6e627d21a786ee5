-- The platform database of the test stand: the tables, sequences, functions
-- and packages the channel module calls, with working bodies, in the Oracle
-- dialect (MariaDB's Oracle mode). Texts are code page 936.
SET sql_mode = ORACLE;

CREATE SEQUENCE sendsms_id START WITH 1 INCREMENT BY 1 NOCACHE;
-- INCREMENT BY 0 steps by the server's auto_increment_increment from its
-- offset, so that the servers of a cluster never hand out the same value
CREATE SEQUENCE seq_smssendarchive_sendserial START WITH 1000000001 INCREMENT BY 0 CACHE 100;
CREATE SEQUENCE seq_sms_claim START WITH 1 INCREMENT BY 0 CACHE 100;

-- carriers by number prefix: 0 China Mobile, 1 China Unicom, 2 China Telecom
CREATE TABLE tsms_segment (
  c_prefix   VARCHAR(10) NOT NULL PRIMARY KEY,
  c_segment  VARCHAR(2) NOT NULL
) DEFAULT CHARSET gbk;
INSERT INTO tsms_segment (c_prefix, c_segment) VALUES
 ('134','0'),('135','0'),('136','0'),('137','0'),('138','0'),('139','0'),('147','0'),('150','0'),('151','0'),
 ('152','0'),('157','0'),('158','0'),('159','0'),('172','0'),('178','0'),('182','0'),('183','0'),('184','0'),
 ('187','0'),('188','0'),('195','0'),('197','0'),('198','0'),
 ('130','1'),('131','1'),('132','1'),('145','1'),('155','1'),('156','1'),('166','1'),('171','1'),('175','1'),
 ('176','1'),('185','1'),('186','1'),('196','1'),
 ('133','2'),('149','2'),('153','2'),('173','2'),('174','2'),('177','2'),('180','2'),('181','2'),('189','2'),
 ('190','2'),('191','2'),('193','2'),('199','2');

-- the messages waiting to be sent; c_callstatus '0' = waiting, '1' = claimed
-- by the caller recorded in c_clientip/c_pipe/c_childpipe/c_threadno under
-- the claim token c_getdatasign; c_segment is the carrier, set on insert
CREATE TABLE tsms_send (
  l_serialno         BIGINT NOT NULL PRIMARY KEY,
  c_batch            VARCHAR(100),
  c_mobile           VARCHAR(50),
  c_content          VARCHAR(4000),
  c_priority         VARCHAR(10) DEFAULT '0',
  c_checked          VARCHAR(10) DEFAULT '1',
  c_usepipe          VARCHAR(1000),
  c_finished         VARCHAR(10) DEFAULT '0',
  c_ismms            VARCHAR(10) DEFAULT '0',
  c_callstatus       VARCHAR(10) DEFAULT '0' NOT NULL,
  c_clientip         VARCHAR(50),
  c_pipe             VARCHAR(10),
  c_childpipe        VARCHAR(10),
  c_threadno         VARCHAR(10),
  c_getdatasign      VARCHAR(50),
  c_segment          VARCHAR(2) DEFAULT '3' NOT NULL,
  c_limmitdatebegin  VARCHAR(10),
  c_limmitdateend    VARCHAR(10),
  c_addadvert        VARCHAR(10) DEFAULT '0',
  d_create           DATETIME DEFAULT CURRENT_TIMESTAMP,
  d_claim            DATETIME,
  KEY ix_send_waiting (c_callstatus, c_segment, l_serialno),
  KEY ix_send_claim (c_getdatasign)
) DEFAULT CHARSET gbk;

-- one row per archived part
CREATE TABLE tsms_send_archive (
  l_id              BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  l_serialno        BIGINT,
  c_sendserial      VARCHAR(50),
  l_order           INT,
  l_splitcount      INT,
  c_batch           VARCHAR(100),
  c_mobile          VARCHAR(50),
  c_content         VARCHAR(4000),
  c_adcontent       VARCHAR(4000),
  c_user            VARCHAR(50),
  c_pipe            VARCHAR(10),
  c_childpipe       VARCHAR(10),
  c_clientip        VARCHAR(50),
  c_threadno        VARCHAR(10),
  c_del             VARCHAR(10),
  l_serialmode      INT,
  l_serialresidual  INT,
  l_spseqint        INT,
  c_spseqstr        VARCHAR(100),
  c_senddate        VARCHAR(19),
  KEY ix_archive_pipe (c_pipe, c_childpipe, c_senddate),
  KEY ix_archive_serial (l_serialno)
) DEFAULT CHARSET gbk;

-- parts handed back by ReSend, gathered until the message's last part
CREATE TABLE tsms_resend_part (
  l_id        BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  l_serialno  BIGINT NOT NULL,
  c_content   VARCHAR(4000),
  d_time      DATETIME DEFAULT CURRENT_TIMESTAMP,
  KEY ix_resend_serial (l_serialno)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_sendthread_status (
  c_pipe       VARCHAR(10) NOT NULL,
  c_childpipe  VARCHAR(10) NOT NULL,
  c_clientip   VARCHAR(50) NOT NULL,
  c_threadno   VARCHAR(10) NOT NULL,
  l_sendcnt    INT,
  l_lastcnt    INT,
  d_sign       DATETIME,
  PRIMARY KEY (c_pipe, c_childpipe, c_clientip, c_threadno)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_pipeset (
  c_pipe       VARCHAR(10) NOT NULL,
  c_childpipe  VARCHAR(10) NOT NULL,
  l_timeout    INT,
  l_subcnt     INT,
  l_monthmax   INT,
  PRIMARY KEY (c_pipe, c_childpipe)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_pipesendinfo (
  c_pipe        VARCHAR(10) NOT NULL,
  c_childpipe   VARCHAR(10) NOT NULL,
  L_hassendcnt  INT DEFAULT 0,
  PRIMARY KEY (c_pipe, c_childpipe)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_parameter (
  c_item   VARCHAR(100) NOT NULL PRIMARY KEY,
  c_value  VARCHAR(1000)
) DEFAULT CHARSET gbk;
INSERT INTO tsms_parameter (c_item, c_value) VALUES ('SmsSignLen', '0'), ('UpEncodePwdMode', '0');

-- the published date each package answers; tests set it
CREATE TABLE tsms_published (
  c_package  VARCHAR(30) NOT NULL PRIMARY KEY,
  c_date     VARCHAR(50)
) DEFAULT CHARSET gbk;
INSERT INTO tsms_published (c_package, c_date) VALUES
 ('pkg_sms_send', '20120628'), ('pkg_sms_up', '20120628'), ('pkg_sms_up_base', '20120628');

CREATE TABLE tsms_task (
  l_smsid             BIGINT NOT NULL PRIMARY KEY,
  c_taskcode          VARCHAR(100),
  c_smstype           VARCHAR(10),
  c_isuse             VARCHAR(10),
  c_ishall            VARCHAR(10),
  c_cutdistinguish    VARCHAR(10),
  c_validate          VARCHAR(10),
  c_workflow          VARCHAR(10),
  c_exitcode          VARCHAR(100),
  c_returncode        VARCHAR(100),
  c_returnorigincode  VARCHAR(100)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_dummycode (
  l_id            BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  c_dummycode     VARCHAR(100),
  c_taskcode      VARCHAR(100),
  c_param         VARCHAR(1000),
  c_dummytype     VARCHAR(10),
  l_dummysubtype  INT,
  c_isuse         VARCHAR(10)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_hall_actionstate (
  l_id         BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  c_mobile     VARCHAR(50),
  l_hallid     BIGINT,
  l_curnode    BIGINT,
  d_alivetime  DATETIME,
  c_commexit   VARCHAR(10)
) DEFAULT CHARSET gbk;

CREATE TABLE tsms_hallnode (
  l_serial    BIGINT NOT NULL PRIMARY KEY,
  l_hallid    BIGINT,
  l_parent    BIGINT,
  c_taskcode  VARCHAR(100),
  c_type      VARCHAR(10),
  c_isuse     VARCHAR(10)
) DEFAULT CHARSET gbk;

CREATE TABLE taccoinfo (
  l_id        BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  c_mobileno  VARCHAR(50),
  c_acco      VARCHAR(50),
  KEY ix_acco_mobile (c_mobileno)
) DEFAULT CHARSET gbk;

-- what doUp stores: one row per uplink message
CREATE TABLE tsms_up (
  l_id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  c_package     VARCHAR(30),
  c_orcontent   VARCHAR(4000),
  c_mobile      VARCHAR(50),
  c_content     VARCHAR(4000),
  c_type        VARCHAR(10),
  c_acco        VARCHAR(50),
  c_pass        VARCHAR(100),
  c_taskcode    VARCHAR(500),
  c_dummycode   VARCHAR(50),
  c_param       VARCHAR(4000),
  c_pipe        VARCHAR(10),
  c_childpipe   VARCHAR(100),
  c_user        VARCHAR(200),
  c_halltype    VARCHAR(10),
  d_time        DATETIME DEFAULT CURRENT_TIMESTAMP
) DEFAULT CHARSET gbk;

-- what doFail stores: one row per failure report
CREATE TABLE tsms_fail (
  l_id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  c_package     VARCHAR(30),
  c_taskcode    VARCHAR(50),
  c_mobile      VARCHAR(50),
  c_content     VARCHAR(4000),
  c_sendtime    VARCHAR(50),
  c_reporttime  VARCHAR(50),
  c_errorcode   VARCHAR(50),
  c_errorinfo   VARCHAR(500),
  c_pipe        VARCHAR(10),
  c_sendserial  VARCHAR(50),
  d_time        DATETIME DEFAULT CURRENT_TIMESTAMP
) DEFAULT CHARSET gbk;

DELIMITER //

-- The number without a leading 86 or +86 when 11 digits remain.
CREATE OR REPLACE FUNCTION f_sms_local_number(p_mobile IN VARCHAR) RETURN VARCHAR AS
  v VARCHAR(50);
BEGIN
  v := TRIM(p_mobile);
  IF SUBSTR(v, 1, 3) = '+86' AND LENGTH(v) = 14 THEN
    v := SUBSTR(v, 4);
  ELSIF SUBSTR(v, 1, 2) = '86' AND LENGTH(v) = 13 THEN
    v := SUBSTR(v, 3);
  END IF;
  RETURN v;
END;
//

-- 1 for an 11-digit number beginning with 1, also after 86 or +86; else 0.
CREATE OR REPLACE FUNCTION f_sms_valid_idx(p_mobile IN VARCHAR) RETURN INT AS
  v VARCHAR(50);
BEGIN
  v := f_sms_local_number(p_mobile);
  IF v IS NOT NULL AND v REGEXP '^1[0-9]{10}$' THEN
    RETURN 1;
  END IF;
  RETURN 0;
END;
//

-- The carrier of a number: its first four, then three digits in tsms_segment; '3' otherwise.
CREATE OR REPLACE FUNCTION f_sms_segment(p_mobile IN VARCHAR) RETURN VARCHAR AS
  v VARCHAR(50);
  s VARCHAR(2);
BEGIN
  v := f_sms_local_number(p_mobile);
  SELECT MAX(c_segment) INTO s FROM tsms_segment WHERE c_prefix = SUBSTR(v, 1, 4);
  IF s IS NULL THEN
    SELECT MAX(c_segment) INTO s FROM tsms_segment WHERE c_prefix = SUBSTR(v, 1, 3);
  END IF;
  RETURN NVL(s, '3');
END;
//

CREATE TRIGGER trg_tsms_send_segment BEFORE INSERT ON tsms_send FOR EACH ROW
BEGIN
  :NEW.c_segment := f_sms_segment(:NEW.c_mobile);
  IF :NEW.c_callstatus IS NULL THEN
    :NEW.c_callstatus := '0';
  END IF;
END;
//

CREATE OR REPLACE PACKAGE pkg_sms_send AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR);
  PROCEDURE getUnsendSms(p_pipe IN VARCHAR, p_childPipe IN VARCHAR, p_clientip IN VARCHAR, p_threadno IN VARCHAR,
                         p_segment IN VARCHAR, p_rowcnt IN INT, p_mms IN VARCHAR, p_specifypipe IN VARCHAR);
  PROCEDURE sendArchive(p_del IN VARCHAR, p_serial IN VARCHAR, p_sendserial IN VARCHAR, p_order IN INT,
                        p_content IN VARCHAR, p_user IN VARCHAR, p_serialmode IN INT, p_serialresidual IN INT,
                        p_spseqint IN INT, p_spseqstr IN VARCHAR, p_adcontent IN VARCHAR, p_splitcount IN INT);
  PROCEDURE sendArchive_2(p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_clientip IN VARCHAR, p_threadno IN VARCHAR,
                          p_del IN VARCHAR, p_serial IN VARCHAR, p_sendserial IN VARCHAR, p_order IN INT,
                          p_content IN VARCHAR, p_user IN VARCHAR, p_serialmode IN INT, p_serialresidual IN INT,
                          p_spseqint IN INT, p_spseqstr IN VARCHAR, p_adcontent IN VARCHAR, p_splitcount IN INT);
  PROCEDURE ReSend(p_serial IN VARCHAR, p_content IN VARCHAR, p_del IN INT);
  PROCEDURE sign_threadsendcnt(p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_clientip IN VARCHAR,
                               p_threadno IN VARCHAR, p_sendcnt IN INT);
END;
//

CREATE OR REPLACE PACKAGE BODY pkg_sms_send AS

  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR) AS
  BEGIN
    SELECT MAX(c_date) INTO p_publishedDate FROM tsms_published WHERE c_package = 'pkg_sms_send';
  END;

  -- Claims up to p_rowcnt waiting rows of the carriers in p_segment ("0,2,")
  -- for this caller and returns them. Each carrier's waiting rows are walked
  -- in serial order a page at a time: a page is read through ix_send_waiting
  -- without locks, then its rows are locked by primary key, skipping those
  -- another caller holds, and marked with this call's claim token, all in one
  -- transaction. Every lock a claim takes is a row lock by primary key under
  -- SKIP LOCKED, never a lock on the index or a gap, so no caller waits for
  -- another and simultaneous callers cannot deadlock. Locks are one server's
  -- own: on a cluster two servers' claims of one row meet when the second to
  -- commit is refused as a deadlock victim.
  -- A row is for this pipe when c_usepipe is empty (all pipes) or names
  -- "<pipe>,<childpipe>;"; with p_specifypipe '1' only rows naming it are
  -- taken.
  PROCEDURE getUnsendSms(p_pipe IN VARCHAR, p_childPipe IN VARCHAR, p_clientip IN VARCHAR, p_threadno IN VARCHAR,
                         p_segment IN VARCHAR, p_rowcnt IN INT, p_mms IN VARCHAR, p_specifypipe IN VARCHAR) AS
    v_token  VARCHAR(50);
    v_left   INT;
    v_rest   VARCHAR(100);
    v_seg    VARCHAR(2);
    v_pos    INT;
    v_item   VARCHAR(40);
    v_after  BIGINT;
    v_page   INT;
  BEGIN
    v_token := CONCAT('C', seq_sms_claim.nextval);
    v_left := NVL(p_rowcnt, 0);
    v_rest := NVL(p_segment, '');
    v_item := CONCAT(';', p_pipe, ',', p_childPipe, ';');
    CREATE TEMPORARY TABLE IF NOT EXISTS tmp_page (l_serialno BIGINT NOT NULL PRIMARY KEY) ENGINE = MEMORY;
    CREATE TEMPORARY TABLE IF NOT EXISTS tmp_claim (l_serialno BIGINT NOT NULL PRIMARY KEY) ENGINE = MEMORY;
    -- an error's rollback ends the transaction, which would otherwise stay
    -- open and refuse the session's next claim its own (a handler for
    -- errors alone: the note of the tables above that exist already is none)
    DECLARE
      EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
    BEGIN
      -- the page is read as committed, without locks on what it reads
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      WHILE v_left > 0 AND LENGTH(v_rest) > 0 LOOP
        v_pos := INSTR(v_rest, ',');
        IF v_pos = 0 THEN
          v_seg := TRIM(v_rest);
          v_rest := '';
        ELSE
          v_seg := TRIM(SUBSTR(v_rest, 1, v_pos - 1));
          v_rest := SUBSTR(v_rest, v_pos + 1);
        END IF;
        v_after := -9223372036854775807;
        v_page := LENGTH(v_seg);  -- an empty carrier reads no page
        WHILE v_left > 0 AND v_page > 0 LOOP
          DELETE FROM tmp_page;
          INSERT INTO tmp_page (l_serialno)
            SELECT l_serialno FROM tsms_send
             WHERE c_callstatus = '0' AND c_segment = v_seg AND l_serialno > v_after
               AND NVL(c_checked, '1') = '1' AND NVL(c_ismms, '0') = NVL(p_mms, '0')
               AND ((NVL(p_specifypipe, '0') <> '1' AND NVL(c_usepipe, '') = '')
                    OR INSTR(CONCAT(';', c_usepipe), v_item) > 0)
             ORDER BY l_serialno
             LIMIT v_left;
          v_page := ROW_COUNT();
          IF v_page > 0 THEN
            SELECT MAX(l_serialno) INTO v_after FROM tmp_page;
            -- locked as they stand now (a row claimed since the page was read
            -- is no longer waiting), by primary key alone: a plan through
            -- another index would lock, and wait for, its entries
            DELETE FROM tmp_claim;
            INSERT INTO tmp_claim (l_serialno)
              SELECT s.l_serialno FROM tmp_page p STRAIGHT_JOIN tsms_send s FORCE INDEX (PRIMARY)
                  ON s.l_serialno = p.l_serialno
               WHERE s.c_callstatus = '0'
               FOR UPDATE SKIP LOCKED;
            UPDATE tmp_claim c STRAIGHT_JOIN tsms_send s FORCE INDEX (PRIMARY) ON s.l_serialno = c.l_serialno
               SET s.c_callstatus = '1', s.c_clientip = p_clientip, s.c_pipe = p_pipe, s.c_childpipe = p_childPipe,
                   s.c_threadno = p_threadno, s.c_getdatasign = v_token, s.d_claim = SYSDATE;
            v_left := v_left - ROW_COUNT();
          END IF;
        END LOOP;
      END LOOP;
      COMMIT;
    END;
    SELECT l_serialno, c_mobile, c_content, c_limmitdatebegin, c_limmitdateend, c_addadvert, c_batch, c_segment
      FROM tsms_send WHERE c_getdatasign = v_token ORDER BY l_serialno;
  END;

  -- The archive and the hand-back are one transaction each: one rolled back
  -- part way, as a deadlock victim is, leaves nothing of itself and can be
  -- run again. Their handlers take errors alone: a warning (a text cut to
  -- its column) must not undo the part.
  PROCEDURE archive_part(p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_clientip IN VARCHAR, p_threadno IN VARCHAR,
                         p_del IN VARCHAR, p_serial IN VARCHAR, p_sendserial IN VARCHAR, p_order IN INT,
                         p_content IN VARCHAR, p_user IN VARCHAR, p_serialmode IN INT, p_serialresidual IN INT,
                         p_spseqint IN INT, p_spseqstr IN VARCHAR, p_adcontent IN VARCHAR, p_splitcount IN INT) AS
    v_serial  BIGINT;
    v_failed  INT;
    v_text    VARCHAR(4000);
  BEGIN
    v_serial := CAST(p_serial AS SIGNED);
    INSERT INTO tsms_send_archive (l_serialno, c_sendserial, l_order, l_splitcount, c_batch, c_mobile, c_content,
                                   c_adcontent, c_user, c_pipe, c_childpipe, c_clientip, c_threadno, c_del,
                                   l_serialmode, l_serialresidual, l_spseqint, c_spseqstr, c_senddate)
    SELECT v_serial, p_sendserial, p_order, p_splitcount, MAX(s.c_batch), MAX(s.c_mobile), p_content, p_adcontent,
           p_user, NVL(p_pipe, MAX(s.c_pipe)), NVL(p_childpipe, MAX(s.c_childpipe)),
           NVL(p_clientip, MAX(s.c_clientip)), NVL(p_threadno, MAX(s.c_threadno)), p_del, p_serialmode,
           p_serialresidual, p_spseqint, p_spseqstr, TO_CHAR(SYSDATE, 'yyyy-mm-dd hh24:mi:ss')
      FROM tsms_send s WHERE s.l_serialno = v_serial;
    IF p_del = '1' THEN
      SELECT COUNT(*) INTO v_failed FROM tsms_resend_part WHERE l_serialno = v_serial;
      IF v_failed = 0 THEN
        DELETE FROM tsms_send WHERE l_serialno = v_serial;
      ELSE
        -- earlier parts were handed back: only they go out again
        SELECT GROUP_CONCAT(c_content ORDER BY l_id SEPARATOR '') INTO v_text
          FROM tsms_resend_part WHERE l_serialno = v_serial;
        UPDATE tsms_send SET c_content = v_text, c_callstatus = '0', c_clientip = NULL, c_pipe = NULL,
                             c_childpipe = NULL, c_threadno = NULL, c_getdatasign = NULL
         WHERE l_serialno = v_serial;
        DELETE FROM tsms_resend_part WHERE l_serialno = v_serial;
      END IF;
    END IF;
  END;

  PROCEDURE sendArchive(p_del IN VARCHAR, p_serial IN VARCHAR, p_sendserial IN VARCHAR, p_order IN INT,
                        p_content IN VARCHAR, p_user IN VARCHAR, p_serialmode IN INT, p_serialresidual IN INT,
                        p_spseqint IN INT, p_spseqstr IN VARCHAR, p_adcontent IN VARCHAR, p_splitcount IN INT) AS
    EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  BEGIN
    START TRANSACTION;
    archive_part(NULL, NULL, NULL, NULL, p_del, p_serial, p_sendserial, p_order, p_content, p_user, p_serialmode,
                 p_serialresidual, p_spseqint, p_spseqstr, p_adcontent, p_splitcount);
    COMMIT;
  END;

  -- as sendArchive, and the part counts towards the pipe's monthly total
  PROCEDURE sendArchive_2(p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_clientip IN VARCHAR, p_threadno IN VARCHAR,
                          p_del IN VARCHAR, p_serial IN VARCHAR, p_sendserial IN VARCHAR, p_order IN INT,
                          p_content IN VARCHAR, p_user IN VARCHAR, p_serialmode IN INT, p_serialresidual IN INT,
                          p_spseqint IN INT, p_spseqstr IN VARCHAR, p_adcontent IN VARCHAR, p_splitcount IN INT) AS
    EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  BEGIN
    START TRANSACTION;
    archive_part(p_pipe, p_childpipe, p_clientip, p_threadno, p_del, p_serial, p_sendserial, p_order, p_content,
                 p_user, p_serialmode, p_serialresidual, p_spseqint, p_spseqstr, p_adcontent, p_splitcount);
    INSERT INTO tsms_pipesendinfo (c_pipe, c_childpipe, L_hassendcnt) VALUES (p_pipe, p_childpipe, 1)
      ON DUPLICATE KEY UPDATE L_hassendcnt = NVL(L_hassendcnt, 0) + 1;
    COMMIT;
  END;

  -- A handed-back part waits until the message's last part (p_del 1); then
  -- the message waits again with the text of its handed-back parts.
  PROCEDURE ReSend(p_serial IN VARCHAR, p_content IN VARCHAR, p_del IN INT) AS
    v_serial  BIGINT;
    v_text    VARCHAR(4000);
    EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  BEGIN
    v_serial := CAST(p_serial AS SIGNED);
    START TRANSACTION;
    INSERT INTO tsms_resend_part (l_serialno, c_content) VALUES (v_serial, p_content);
    IF p_del = 1 THEN
      SELECT GROUP_CONCAT(c_content ORDER BY l_id SEPARATOR '') INTO v_text
        FROM tsms_resend_part WHERE l_serialno = v_serial;
      UPDATE tsms_send SET c_content = v_text, c_callstatus = '0', c_clientip = NULL, c_pipe = NULL,
                           c_childpipe = NULL, c_threadno = NULL, c_getdatasign = NULL
       WHERE l_serialno = v_serial;
      DELETE FROM tsms_resend_part WHERE l_serialno = v_serial;
    END IF;
    COMMIT;
  END;

  -- Records the cycle's count and sets the thread's next allowance: the
  -- pipe's l_subcnt, at most what is left of its monthly l_monthmax.
  PROCEDURE sign_threadsendcnt(p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_clientip IN VARCHAR,
                               p_threadno IN VARCHAR, p_sendcnt IN INT) AS
    v_allow  INT;
  BEGIN
    SELECT MAX(LEAST(NVL(ps.l_subcnt, 0),
                     GREATEST(NVL(ps.l_monthmax, 0) - NVL((SELECT MAX(i.L_hassendcnt) FROM tsms_pipesendinfo i
                                                            WHERE i.c_pipe = ps.c_pipe
                                                              AND i.c_childpipe = ps.c_childpipe), 0), 0)))
      INTO v_allow
      FROM tsms_pipeset ps WHERE ps.c_pipe = p_pipe AND ps.c_childpipe = p_childpipe;
    INSERT INTO tsms_sendthread_status (c_pipe, c_childpipe, c_clientip, c_threadno, l_sendcnt, l_lastcnt, d_sign)
    VALUES (p_pipe, p_childpipe, p_clientip, p_threadno, NVL(v_allow, 0), p_sendcnt, SYSDATE)
      ON DUPLICATE KEY UPDATE l_sendcnt = NVL(v_allow, l_sendcnt), l_lastcnt = p_sendcnt, d_sign = SYSDATE;
  END;
END;
//

CREATE OR REPLACE PACKAGE pkg_sms_up AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR);
  PROCEDURE doUp(p_orcontent IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_type IN VARCHAR,
                 p_acco IN VARCHAR, p_pass IN VARCHAR, p_taskcode IN VARCHAR, p_dummycode IN VARCHAR,
                 p_param IN VARCHAR, p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_user IN VARCHAR,
                 p_halltype IN VARCHAR);
  PROCEDURE doFail(p_taskcode IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_sendtime IN VARCHAR,
                   p_reporttime IN VARCHAR, p_errorcode IN VARCHAR, p_errorinfo IN VARCHAR, p_pipe IN VARCHAR,
                   p_sendserial IN VARCHAR);
END;
//

CREATE OR REPLACE PACKAGE BODY pkg_sms_up AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR) AS
  BEGIN
    SELECT MAX(c_date) INTO p_publishedDate FROM tsms_published WHERE c_package = 'pkg_sms_up';
  END;

  PROCEDURE doUp(p_orcontent IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_type IN VARCHAR,
                 p_acco IN VARCHAR, p_pass IN VARCHAR, p_taskcode IN VARCHAR, p_dummycode IN VARCHAR,
                 p_param IN VARCHAR, p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_user IN VARCHAR,
                 p_halltype IN VARCHAR) AS
  BEGIN
    INSERT INTO tsms_up (c_package, c_orcontent, c_mobile, c_content, c_type, c_acco, c_pass, c_taskcode,
                         c_dummycode, c_param, c_pipe, c_childpipe, c_user, c_halltype)
    VALUES ('pkg_sms_up', p_orcontent, p_mobile, p_content, p_type, p_acco, p_pass, p_taskcode, p_dummycode,
            p_param, p_pipe, p_childpipe, p_user, p_halltype);
  END;

  PROCEDURE doFail(p_taskcode IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_sendtime IN VARCHAR,
                   p_reporttime IN VARCHAR, p_errorcode IN VARCHAR, p_errorinfo IN VARCHAR, p_pipe IN VARCHAR,
                   p_sendserial IN VARCHAR) AS
  BEGIN
    INSERT INTO tsms_fail (c_package, c_taskcode, c_mobile, c_content, c_sendtime, c_reporttime, c_errorcode,
                           c_errorinfo, c_pipe, c_sendserial)
    VALUES ('pkg_sms_up', p_taskcode, p_mobile, p_content, p_sendtime, p_reporttime, p_errorcode, p_errorinfo,
            p_pipe, p_sendserial);
  END;
END;
//

CREATE OR REPLACE PACKAGE pkg_sms_up_base AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR);
  PROCEDURE doUp(p_orcontent IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_type IN VARCHAR,
                 p_acco IN VARCHAR, p_pass IN VARCHAR, p_taskcode IN VARCHAR, p_dummycode IN VARCHAR,
                 p_param IN VARCHAR, p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_user IN VARCHAR,
                 p_halltype IN VARCHAR);
  PROCEDURE doFail(p_taskcode IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_sendtime IN VARCHAR,
                   p_reporttime IN VARCHAR, p_errorcode IN VARCHAR, p_errorinfo IN VARCHAR, p_pipe IN VARCHAR,
                   p_sendserial IN VARCHAR);
END;
//

CREATE OR REPLACE PACKAGE BODY pkg_sms_up_base AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR) AS
  BEGIN
    SELECT MAX(c_date) INTO p_publishedDate FROM tsms_published WHERE c_package = 'pkg_sms_up_base';
  END;

  PROCEDURE doUp(p_orcontent IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_type IN VARCHAR,
                 p_acco IN VARCHAR, p_pass IN VARCHAR, p_taskcode IN VARCHAR, p_dummycode IN VARCHAR,
                 p_param IN VARCHAR, p_pipe IN VARCHAR, p_childpipe IN VARCHAR, p_user IN VARCHAR,
                 p_halltype IN VARCHAR) AS
  BEGIN
    INSERT INTO tsms_up (c_package, c_orcontent, c_mobile, c_content, c_type, c_acco, c_pass, c_taskcode,
                         c_dummycode, c_param, c_pipe, c_childpipe, c_user, c_halltype)
    VALUES ('pkg_sms_up_base', p_orcontent, p_mobile, p_content, p_type, p_acco, p_pass, p_taskcode,
            p_dummycode, p_param, p_pipe, p_childpipe, p_user, p_halltype);
  END;

  PROCEDURE doFail(p_taskcode IN VARCHAR, p_mobile IN VARCHAR, p_content IN VARCHAR, p_sendtime IN VARCHAR,
                   p_reporttime IN VARCHAR, p_errorcode IN VARCHAR, p_errorinfo IN VARCHAR, p_pipe IN VARCHAR,
                   p_sendserial IN VARCHAR) AS
  BEGIN
    INSERT INTO tsms_fail (c_package, c_taskcode, c_mobile, c_content, c_sendtime, c_reporttime, c_errorcode,
                           c_errorinfo, c_pipe, c_sendserial)
    VALUES ('pkg_sms_up_base', p_taskcode, p_mobile, p_content, p_sendtime, p_reporttime, p_errorcode,
            p_errorinfo, p_pipe, p_sendserial);
  END;
END;
//

DELIMITER ;
