-- Gateway interface 1.3: the tables the channel module reads (with gateway_queue.sql).
SET sql_mode = ORACLE;

-- delivery reports: a failure waiting for the module has readflag 0 and
-- sendflag 3; the module sets readflag 1 when it has taken the row
CREATE TABLE tb_history (
  id         BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  rpttime    DATETIME,
  phone      VARCHAR(4000),
  msg        VARCHAR(4000),
  errorcode  VARCHAR(100),
  sid        VARCHAR(50),
  readflag   INT,
  sendflag   INT
) DEFAULT CHARSET gbk;

CREATE TABLE tb_control (
  id     BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stime  DATETIME,
  Phone  VARCHAR(100),
  Msg    VARCHAR(4000)
) DEFAULT CHARSET gbk;
