#!/usr/bin/env python3
# An independent Modbus server for the link tests: pymodbus on 127.0.0.1 with
# a free port, Modbus TCP framing ("tcp") or RTU frames over TCP ("rtu").
# Holding registers 0x4000.. hold 11, 22, 33, ...; the basic device
# identification is "PyMod", "PM", "3.0.0". The port goes to PORT_FILE once
# the server listens.
import asyncio
import os
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.device import ModbusDeviceIdentification
from pymodbus.server.async_io import ModbusTcpServer
from pymodbus.transaction import ModbusRtuFramer, ModbusSocketFramer


async def main(kind, port_file):
    values = [0] * 0x4100
    for i in range(16):
        values[0x4000 + i] = 11 * (i + 1)
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
    context = ModbusServerContext(slaves=store, single=True)
    identity = ModbusDeviceIdentification(
        info_name={"VendorName": "PyMod", "ProductCode": "PM", "MajorMinorRevision": "3.0.0"})
    framer = ModbusRtuFramer if kind == "rtu" else ModbusSocketFramer
    server = ModbusTcpServer(context, framer, identity, ("127.0.0.1", 0), allow_reuse_address=True)
    task = asyncio.create_task(server.serve_forever())
    while server.server is None:
        await asyncio.sleep(0.01)
    port = server.server.sockets[0].getsockname()[1]
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%s %d\n" % ("tcp" if kind != "rtu" else "rtu-tcp", port))
    os.replace(tmp, port_file)
    await task


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1], sys.argv[2]))
