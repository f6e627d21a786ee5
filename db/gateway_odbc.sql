-- What a gateway reached through a generic ODBC provider offers for the
-- column probe: syscolumns (id, name) and object_id(name).
SET sql_mode = ORACLE;

DELIMITER //
CREATE OR REPLACE FUNCTION object_id(p_name VARCHAR(200)) RETURN BIGINT AS
  v_id BIGINT;
BEGIN
  SELECT CRC32(UPPER(table_name)) INTO v_id FROM information_schema.tables
   WHERE table_schema = DATABASE() AND UPPER(table_name) = UPPER(p_name);
  RETURN v_id;
EXCEPTION
  WHEN NO_DATA_FOUND THEN RETURN NULL;
END;
//
DELIMITER ;

SET @s = CONCAT('CREATE OR REPLACE VIEW syscolumns AS SELECT CRC32(UPPER(table_name)) AS id, column_name AS name ',
                'FROM information_schema.columns WHERE table_schema = ''', DATABASE(), '''');
PREPARE st FROM @s;
EXECUTE st;
DEALLOCATE PREPARE st;
