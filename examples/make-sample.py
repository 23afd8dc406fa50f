#!/usr/bin/env python3
"""Writes the example application text exports, byte for byte.

- sample.txa: laid out as Clarion 6 writes an export: IDENT attributes, the global data
  followed by [PROMPTS].
- recent.txa: laid out as later versions write one: the date of the last change in the
  program's common part, GUID attributes, a QUEUE and a GROUP with their members, the
  program's embedded source ([EMBED]) right after the global data.

Both are Windows-1252 with CR LF line ends, as the development environment writes them.
Run it again after editing the lines below; commit the .txa files it writes.
"""
import pathlib

LINES = r"""
[APPLICATION]
VERSION 34
HLP 'Ventas.hlp'
DICTIONARY 'Ventas.dct'
PROCEDURE Main
[COMMON]
DESCRIPTION 'Gestión de ventas'
FROM ABC ABC
MODIFIED '2013/03/28' '13:40:02'
[PROJECT]
-- Generator
#noedit
#system win32
#model clwin
#pragma debug(vid=>full)
#compile "Ventas_RD.clw" -- GENERATED
#compile "Ventas_RU.clw" -- GENERATED
#compile "Ventas_SF.clw" -- GENERATED
#link "Ventas.EXE"
[PROGRAM]
[COMMON]
FROM ABC ABC
[DATA]
[SCREENCONTROLS]
! PROMPT('Contador:'),USE(?GLO:Contador:Prompt)
! ENTRY(@n-14),USE(GLO:Contador),RIGHT(1)
[REPORTCONTROLS]
! STRING(@n-14),USE(GLO:Contador),RIGHT(1)
GLO:Contador             LONG
!!> IDENT(12),PROMPT('Contador:'),HEADER('Contador'),PICTURE(@n-14),JUSTIFY(RIGHT,1)
[SCREENCONTROLS]
! PROMPT('Nº de cliente:'),USE(?GLO:NroCliente:Prompt)
! ENTRY(@n_8),USE(GLO:NroCliente),RIGHT(1)
[REPORTCONTROLS]
! STRING(@n_8),USE(GLO:NroCliente),RIGHT(1)
GLO:NroCliente           ULONG
!!> IDENT(13),PROMPT('Nº de cliente:'),HEADER('Nº cliente'),PICTURE(@n_8),JUSTIFY(RIGHT,1)
[SCREENCONTROLS]
! PROMPT('Año fiscal:'),USE(?GLO:AnioFiscal:Prompt)
! SPIN(@n4),USE(GLO:AnioFiscal),RIGHT(1),RANGE(2000,2099),STEP(1)
[REPORTCONTROLS]
! STRING(@n4),USE(GLO:AnioFiscal),RIGHT(1)
GLO:AnioFiscal           SHORT
!!> IDENT(14),PROMPT('Año fiscal:'),HEADER('Año'),PICTURE(@n4),JUSTIFY(RIGHT,1)
[SCREENCONTROLS]
! PROMPT('Usuario:'),USE(?GLO:Usuario:Prompt)
! ENTRY(@s30),USE(GLO:Usuario)
[REPORTCONTROLS]
! STRING(@s30),USE(GLO:Usuario)
GLO:Usuario              STRING(30)
!!> IDENT(15),PROMPT('Usuario:'),HEADER('Usuario'),PICTURE(@s30)
[SCREENCONTROLS]
! PROMPT('Fecha de trabajo:'),USE(?GLO:FechaTrabajo:Prompt)
! ENTRY(@d6),USE(GLO:FechaTrabajo)
[REPORTCONTROLS]
! STRING(@d6),USE(GLO:FechaTrabajo)
GLO:FechaTrabajo         DATE
!!> IDENT(16),PROMPT('Fecha de trabajo:'),HEADER('Fecha'),PICTURE(@d6)
GLO:Empresa              GROUP,PRE(EMP)
!!> IDENT(17),PROMPT('Empresa:'),HEADER('Empresa')
[SCREENCONTROLS]
! PROMPT('Razón social:'),USE(?EMP:RazonSocial:Prompt)
! ENTRY(@s40),USE(EMP:RazonSocial)
[REPORTCONTROLS]
! STRING(@s40),USE(EMP:RazonSocial)
RazonSocial                STRING(40)
!!> IDENT(18),PROMPT('Razón social:'),HEADER('Razón social'),PICTURE(@s40)
[SCREENCONTROLS]
! PROMPT('CUIT:'),USE(?EMP:Cuit:Prompt)
! ENTRY(@P##-########-#P),USE(EMP:Cuit)
[REPORTCONTROLS]
! STRING(@P##-########-#P),USE(EMP:Cuit)
Cuit                       STRING(13)
!!> IDENT(19),PROMPT('CUIT:'),HEADER('CUIT'),PICTURE(@P##-########-#P)
[SCREENCONTROLS]
! PROMPT('Dirección:'),USE(?EMP:Direccion:Prompt)
! ENTRY(@s50),USE(EMP:Direccion)
[REPORTCONTROLS]
! STRING(@s50),USE(EMP:Direccion)
Direccion                  STRING(50)
!!> IDENT(20),PROMPT('Dirección:'),HEADER('Dirección'),PICTURE(@s50)
                         END
!!> IDENT(23)
[SCREENCONTROLS]
! PROMPT('Importe total:'),USE(?GLO:ImporteTotal:Prompt)
! ENTRY(@n-15.2),USE(GLO:ImporteTotal),DECIMAL(12)
[REPORTCONTROLS]
! STRING(@n-15.2),USE(GLO:ImporteTotal),DECIMAL(12)
GLO:ImporteTotal         DECIMAL(13,2)
!!> IDENT(21),PROMPT('Importe total:'),HEADER('Importe'),PICTURE(@n-15.2),JUSTIFY(DECIMAL,12)
[SCREENCONTROLS]
! PROMPT('Compañía:'),USE(?GLO:Compania:Prompt)
! ENTRY(@s20),USE(GLO:Compania)
[REPORTCONTROLS]
! STRING(@s20),USE(GLO:Compania)
GLO:Compania             STRING(20),THREAD
!!> IDENT(22),PROMPT('Compañía:'),HEADER('Compañía'),PICTURE(@s20)
[PROMPTS]
%ClassItem UNIQUE DEFAULT  ('ErrorManager', 'ErrorStatusManager', 'INIManager')
%DefaultBaseClassType DEPEND %ClassItem DEFAULT TIMES 3
WHEN  ('ErrorManager') ('ErrorClass')
WHEN  ('ErrorStatusManager') ('ErrorStatusClass')
WHEN  ('INIManager') ('INIClass')
%GlobalUseABCClasess LONG  (1)
[MODULE]
[COMMON]
FROM ABC GENERATED
[PROCEDURE]
NAME Main
[COMMON]
DESCRIPTION 'Menú principal'
FROM ABC Window
MODIFIED '2013/03/28' '13:38:51'
[DATA]
[SCREENCONTROLS]
! PROMPT('Total del día:'),USE(?LOC:TotalDia:Prompt)
! ENTRY(@n-15.2),USE(LOC:TotalDia),DECIMAL(12)
[REPORTCONTROLS]
! STRING(@n-15.2),USE(LOC:TotalDia),DECIMAL(12)
LOC:TotalDia             DECIMAL(13,2)
!!> IDENT(4294967294),PROMPT('Total del día:'),HEADER('Total'),PICTURE(@n-15.2)
[PROMPTS]
%ButtonAction DEPEND %Control STRING TIMES 0
[WINDOW]
AppFrame APPLICATION('Ventas'),AT(,,400,240),FONT('MS Sans Serif',8,,FONT:regular),CENTER,SYSTEM,MAX,RESIZE
     END
"""

RECENT_LINES = r"""
[APPLICATION]
VERSION 88
HLP 'Stock.chm'
DICTIONARY 'Stock.dct'
PROCEDURE Main
[COMMON]
DESCRIPTION 'Control de stock'
FROM ABC ABC
MODIFIED '2024/06/09' ' 9:05:06'
[PROJECT]
-- Generator
#noedit
#system win32
#model clwin
#compile "Stock_RD.clw" -- GENERATED
#compile "Stock_RU.clw" -- GENERATED
#link "Stock.EXE"
[PROGRAM]
[COMMON]
FROM ABC ABC
MODIFIED '2024/06/09' ' 9:05:06'
[DATA]
[SCREENCONTROLS]
! PROMPT('Depósito:'),USE(?GLO:Deposito:Prompt)
! ENTRY(@n-14),USE(GLO:Deposito),RIGHT(1)
[REPORTCONTROLS]
! STRING(@n-14),USE(GLO:Deposito),RIGHT(1)
GLO:Deposito             LONG
!!> GUID('0b5c2a71-3d0e-4b8e-9a41-6f2f0e5d9c10'),PROMPT('Depósito:'),HEADER('Depósito'),PICTURE(@n-14),JUSTIFY(RIGHT,1)
[SCREENCONTROLS]
! PROMPT('Thread Queue:'),USE(?ThreadQueue:Prompt)
! ENTRY(@s20),USE(ThreadQueue)
[REPORTCONTROLS]
! STRING(@s20),USE(ThreadQueue)
ThreadQueue              QUEUE,PRE(ThreadQ)
!!> GUID('98580dd5-77a3-4c1b-8f0e-2d6a1b3c4e5f'),PROMPT('Thread Queue:'),HEADER('Thread Queue'),PICTURE(@s20)
[SCREENCONTROLS]
! PROMPT('ID:'),USE(?ThreadQ:ID:Prompt)
! ENTRY(@n-14),USE(ThreadQ:ID),RIGHT(1)
[REPORTCONTROLS]
! STRING(@n-14),USE(ThreadQ:ID),RIGHT(1)
ID                         LONG
!!> GUID('cdd7ef8d-1a2b-4c3d-9e8f-0a1b2c3d4e5f'),PROMPT('ID:'),HEADER('ID'),PICTURE(@n-14)
[SCREENCONTROLS]
! PROMPT('Nombre:'),USE(?ThreadQ:Nombre:Prompt)
! ENTRY(@s40),USE(ThreadQ:Nombre)
[REPORTCONTROLS]
! STRING(@s40),USE(ThreadQ:Nombre)
Nombre                     STRING(40)
!!> GUID('3e1f2a4b-5c6d-4e7f-8a9b-0c1d2e3f4a5b'),PROMPT('Nombre:'),HEADER('Nombre'),PICTURE(@s40)
                         END
!!> GUID('5f0e1d2c-3b4a-4958-8776-655443322110')
[SCREENCONTROLS]
! PROMPT('Sucursal:'),USE(?GLO:Sucursal:Prompt)
! ENTRY(@s30),USE(GLO:Sucursal)
[REPORTCONTROLS]
! STRING(@s30),USE(GLO:Sucursal)
GLO:Sucursal             GROUP,PRE(SUC)
!!> GUID('7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c2d'),PROMPT('Sucursal:'),HEADER('Sucursal')
[SCREENCONTROLS]
! PROMPT('Código:'),USE(?SUC:Codigo:Prompt)
! ENTRY(@n4),USE(SUC:Codigo),RIGHT(1)
[REPORTCONTROLS]
! STRING(@n4),USE(SUC:Codigo),RIGHT(1)
Codigo                     SHORT
!!> GUID('1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e'),PROMPT('Código:'),HEADER('Código'),PICTURE(@n4)
[SCREENCONTROLS]
! PROMPT('Razón social:'),USE(?SUC:RazonSocial:Prompt)
! ENTRY(@s40),USE(SUC:RazonSocial)
[REPORTCONTROLS]
! STRING(@s40),USE(SUC:RazonSocial)
RazonSocial                STRING(40)
!!> GUID('2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f'),PROMPT('Razón social:'),HEADER('Razón social'),PICTURE(@s40)
                         END
!!> GUID('4d5e6f7a-8b9c-4d0e-8f1a-2b3c4d5e6f7a')
[LONGDESC]
!Ejercicio contable en curso; lo fija el menú principal.
[SCREENCONTROLS]
! PROMPT('Año fiscal:'),USE(?GLO:AnioFiscal:Prompt)
! SPIN(@n4),USE(GLO:AnioFiscal),RIGHT(1),RANGE(2000,2099),STEP(1)
[REPORTCONTROLS]
! STRING(@n4),USE(GLO:AnioFiscal),RIGHT(1)
GLO:AnioFiscal           SHORT
!!> GUID('6f7a8b9c-0d1e-4f2a-8b3c-4d5e6f7a8b9c'),PROMPT('Año fiscal:'),HEADER('Año'),PICTURE(@n4),JUSTIFY(RIGHT,1)
[SCREENCONTROLS]
! PROMPT('Compañía:'),USE(?GLO:Compania:Prompt)
! ENTRY(@s20),USE(GLO:Compania)
[REPORTCONTROLS]
! STRING(@s20),USE(GLO:Compania)
GLO:Compania             STRING(20),THREAD
!!> GUID('8b9c0d1e-2f3a-4b4c-9d5e-6f7a8b9c0d1e'),PROMPT('Compañía:'),HEADER('Compañía'),PICTURE(@s20)
[EMBED]
EMBED %ProgramSetup
[DEFINITION]
[SOURCE]
PROPERTY:BEGIN
PRIORITY 4000
PROPERTY:END
  GLO:Deposito = 1
[END]
[END]
[MODULE]
[COMMON]
FROM ABC GENERATED
[PROCEDURE]
NAME Main
[COMMON]
DESCRIPTION 'Menú principal'
FROM ABC Window
MODIFIED '2024/06/09' ' 9:04:40'
[DATA]
[SCREENCONTROLS]
! PROMPT('Total del día:'),USE(?LOC:TotalDia:Prompt)
! ENTRY(@n-15.2),USE(LOC:TotalDia),DECIMAL(12)
[REPORTCONTROLS]
! STRING(@n-15.2),USE(LOC:TotalDia),DECIMAL(12)
LOC:TotalDia             DECIMAL(13,2)
!!> GUID('9c0d1e2f-3a4b-4c5d-8e6f-7a8b9c0d1e2f'),PROMPT('Total del día:'),HEADER('Total'),PICTURE(@n-15.2)
[EMBED]
EMBED %WindowManagerMethodCodeSection
[INSTANCES]
WHEN 'Init'
[DEFINITION]
[SOURCE]
PROPERTY:BEGIN
PRIORITY 5000
PROPERTY:END
  LOC:TotalDia = 0
[END]
[END]
[WINDOW]
AppFrame APPLICATION('Stock'),AT(,,400,240),FONT('Microsoft Sans Serif',8,,FONT:regular),CENTER,SYSTEM,MAX,RESIZE
     END
[END]
"""


def write(name, text):
    lines = text.strip("\n").split("\n")
    data = b"".join(line.encode("cp1252") + b"\r\n" for line in lines)
    out = pathlib.Path(__file__).with_name(name)
    out.write_bytes(data)
    print(f"{out}: {len(lines)} lines, {len(data)} bytes")


def main():
    write("sample.txa", LINES)
    write("recent.txa", RECENT_LINES)


if __name__ == "__main__":
    main()
