-- A gateway of an older installation: tb_queue without the optional Param2.
SET sql_mode = ORACLE;
ALTER TABLE tb_queue DROP COLUMN Param2;
