SET sql_mode = ORACLE;
CREATE TABLE tsms_published (c_package VARCHAR(30) PRIMARY KEY, c_date VARCHAR(50)) DEFAULT CHARSET gbk;
INSERT INTO tsms_published VALUES ('pkg_sms_send', '20120628');
DELIMITER //
CREATE OR REPLACE PACKAGE pkg_sms_send AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR);
END;
//
CREATE OR REPLACE PACKAGE BODY pkg_sms_send AS
  PROCEDURE GetPublishedDate(p_publishedDate OUT VARCHAR) AS
  BEGIN
    SELECT c_date INTO p_publishedDate FROM tsms_published WHERE c_package = 'pkg_sms_send';
  END;
END;
//
DELIMITER ;
