-- Gateway interface 1.0: the tables the channel module writes and reads.
SET sql_mode = ORACLE;

CREATE TABLE tb_queue (
  id             BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  phone          VARCHAR(4000),
  msg            VARCHAR(4000),
  userid         VARCHAR(100),
  sid            VARCHAR(50),
  inserttime     DATETIME,
  fix_begintime  DATETIME,
  fix_endtime    DATETIME,
  Param2         VARCHAR(100)
) DEFAULT CHARSET gbk;

-- delivery reports: status "0" / "DELIVRD" means delivered; spno 'DONE' marks
-- a report the module has taken
CREATE TABLE tb_history (
  id      BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stime   DATETIME,
  phone   VARCHAR(4000),
  msg     VARCHAR(4000),
  status  VARCHAR(100),
  sid     VARCHAR(50),
  spno    VARCHAR(50)
) DEFAULT CHARSET gbk;

CREATE TABLE tb_control (
  id      BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stime   DATETIME,
  userid  VARCHAR(100),
  detail  VARCHAR(4000)
) DEFAULT CHARSET gbk;
