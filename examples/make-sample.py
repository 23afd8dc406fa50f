#!/usr/bin/env python3
"""Writes examples/sample.txa: a small application text export, byte for byte.

The export is Windows-1252 with CR LF line ends, as the development environment writes it.
Run it again after editing the lines below; commit the .txa it writes.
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


def main():
    lines = LINES.strip("\n").split("\n")
    data = b"".join(line.encode("cp1252") + b"\r\n" for line in lines)
    out = pathlib.Path(__file__).with_name("sample.txa")
    out.write_bytes(data)
    print(f"{out}: {len(lines)} lines, {len(data)} bytes")


if __name__ == "__main__":
    main()
