#!/usr/bin/env python3
"""Every route the OpenAPI description documents answers as it says: the
served description is the repository's, each operation called with its
documented examples gives a documented status and media type, a JSON body
fits its schema, and the documented 304 and 400 answers come when asked for.

Usage: openapi_routes_test.py BIN_DIR FIXTURE OPENAPI_JSON"""

import http.client
import json
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lookixd_process import Lookixd, check, checks_status  # noqa: E402

def node_ref(ref):
    return ref.lstrip("#/").split("/")


def deref(document, node):
    """`node` with its $ref followed, as often as it has one."""
    while isinstance(node, dict) and "$ref" in node:
        target = document
        for part in node_ref(node["$ref"]):
            target = target[part]
        node = target
    return node


TYPES = {"object": dict, "array": list, "string": str, "boolean": bool}


def schema_faults(document, schema, value, where="body"):
    """What in `value` does not fit `schema` (the parts this API uses)."""
    schema = deref(document, schema)
    kind = schema.get("type")
    if kind == "integer":
        if not isinstance(value, int) or isinstance(value, bool):
            return ["%s is not an integer" % where]
    elif kind in TYPES and not isinstance(value, TYPES[kind]):
        return ["%s is not of type %s" % (where, kind)]
    faults = []
    if "enum" in schema and value not in schema["enum"]:
        faults.append("%s: %r is not one of %s" % (where, value, schema["enum"]))
    if kind == "object":
        for name in schema.get("required", []):
            if name not in value:
                faults.append("%s lacks %s" % (where, name))
        for name, sub in schema.get("properties", {}).items():
            if name in value:
                faults += schema_faults(document, sub, value[name], where + "." + name)
    if kind == "array":
        for i, item in enumerate(value):
            faults += schema_faults(document, schema.get("items", {}), item, "%s[%d]" % (where, i))
    return faults


def request(server, method, target, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", server.http_port, timeout=10)
    connection.request(method, target, headers=headers or {})
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response, body


def main():
    bin_dir, fixture, description = sys.argv[1:4]
    with open(description, "rb") as f:
        kept = f.read()
    document = json.loads(kept)
    check(document.get("openapi", "").startswith("3."), "the description is OpenAPI 3")
    with Lookixd(bin_dir, fixture) as server:
        response, body = request(server, "GET", "/api/v1/openapi.json")
        check(response.status == 200 and body == kept,
              "the served description is the repository's, byte for byte")
        for path, item in document["paths"].items():
            operation = item["get"]
            responses = operation["responses"]
            parameters = [deref(document, p) for p in operation.get("parameters", [])]
            query = {p["name"]: str(p["example"]) for p in parameters if "example" in p}
            target = path + ("?" + urllib.parse.urlencode(query) if query else "")
            response, body = request(server, "GET", target)
            name = "GET " + target
            check(str(response.status) in responses,
                  "%s: status %d is documented" % (name, response.status))
            documented = deref(document, responses.get(str(response.status), {}))
            media = documented.get("content", {})
            content_type = response.getheader("Content-Type", "")
            check(any(content_type.startswith(m) for m in media) and "charset=utf-8" in content_type,
                  "%s: %s is a documented media type %s" % (name, content_type, list(media)))
            if content_type.startswith("application/json"):
                faults = schema_faults(document, media["application/json"]["schema"],
                                       json.loads(body))
                check(not faults, "%s: the body fits its schema %s" % (name, faults))
            if "parameters" in operation and any(p["name"] == "q" and p.get("required")
                                                 for p in parameters):
                empty, _ = request(server, "GET", path)
                check(empty.status == 400, "%s without q: 400" % path)
            for header in documented.get("headers", {}):
                check(response.getheader(header) is not None, "%s: has %s" % (name, header))
            head, head_body = request(server, "HEAD", target)
            check(head.status == response.status and head_body == b"" and
                  head.getheader("Content-Length") == str(len(body)),
                  "HEAD %s: the GET's status and length, no body" % target)
            if "304" in responses:
                again, again_body = request(server, "GET", target,
                                            {"If-None-Match": response.getheader("ETag")})
                check(again.status == 304 and again_body == b"",
                      "%s with its ETag: 304 Not Modified" % name)
            if "400" in responses and "q" in query:
                long_query = dict(query, q="x" * 300)
                bad, bad_body = request(server, "GET",
                                        path + "?" + urllib.parse.urlencode(long_query))
                check(bad.status == 400, "%s with an over-long q: 400" % path)
                bad_media = deref(document, responses["400"]).get("content", {})
                if "application/json" in bad_media:
                    faults = schema_faults(document, bad_media["application/json"]["schema"],
                                           json.loads(bad_body))
                    check(not faults, "%s: the 400 body fits its schema %s" % (path, faults))
    return checks_status()


if __name__ == "__main__":
    sys.exit(main())
