// The editor side of advengine's tools, with no dependencies so that the folder installs as
// it is: a small Language Server Protocol client that starts `advengine --language-server`
// and hands its answers to the editor, and the debug adapter `advengine --debug-adapter`.
'use strict';
const vscode = require('vscode');
const childProcess = require('child_process');

// One server process and its framed JSON-RPC messages.
class Connection {
  constructor(command, args, log) {
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    this.handlers = new Map();
    this.buffer = Buffer.alloc(0);
    this.process = childProcess.spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.process.on('error', (e) => this.fail(`cannot start ${command}: ${e.message}`));
    this.process.on('exit', (code) => this.fail(`${command} ended (status ${code})`));
    this.process.stderr.on('data', (d) => log.append(d.toString()));
    this.process.stdout.on('data', (d) => this.receive(d));
  }

  fail(text) {
    this.log.appendLine(text);
    for (const { reject } of this.pending.values()) reject(new Error(text));
    this.pending.clear();
    this.closed = true;
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const headerEnd = this.buffer.indexOf('\r\n\r\n');
      if (headerEnd < 0) return;
      const header = this.buffer.slice(0, headerEnd).toString('ascii');
      const match = /Content-Length:\s*(\d+)/i.exec(header);
      const length = match ? Number(match[1]) : 0;
      if (this.buffer.length < headerEnd + 4 + length) return;
      const body = this.buffer.slice(headerEnd + 4, headerEnd + 4 + length).toString('utf8');
      this.buffer = this.buffer.slice(headerEnd + 4 + length);
      let message;
      try {
        message = JSON.parse(body);
      } catch (e) {
        this.log.appendLine(`a message that is not JSON: ${body}`);
        continue;
      }
      this.dispatch(message);
    }
  }

  dispatch(message) {
    if (message.id !== undefined && message.id !== null && this.pending.has(message.id)) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(message.error.message));
      else resolve(message.result);
    } else if (message.method && this.handlers.has(message.method)) {
      this.handlers.get(message.method)(message.params);
    }
  }

  send(message) {
    if (this.closed) return;
    const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)), 'utf8');
    this.process.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    this.process.stdin.write(body);
  }

  request(method, params) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      if (this.closed) return reject(new Error('the language server is not running'));
      this.pending.set(id, { resolve, reject });
      this.send({ id, method, params });
    });
  }

  notify(method, params) {
    this.send({ method, params });
  }

  onNotification(method, handler) {
    this.handlers.set(method, handler);
  }

  async stop() {
    if (this.closed) return;
    try {
      await this.request('shutdown', null);
      this.notify('exit', null);
    } catch (e) {
      this.process.kill();
    }
  }
}

function program() {
  return vscode.workspace.getConfiguration('advengine').get('path') || 'advengine';
}

// Protocol values to editor values.
const toPosition = (p) => new vscode.Position(p.line, p.character);
const toRange = (r) => new vscode.Range(toPosition(r.start), toPosition(r.end));
const toLocation = (l) => new vscode.Location(vscode.Uri.parse(l.uri), toRange(l.range));
const fromPosition = (document, position) => ({
  textDocument: { uri: document.uri.toString() },
  position: { line: position.line, character: position.character },
});
function toSymbol(s) {
  const symbol = new vscode.DocumentSymbol(s.name, s.detail || '', s.kind - 1, toRange(s.range),
    toRange(s.selectionRange));
  symbol.children = (s.children || []).map(toSymbol);
  return symbol;
}

let connection = null;

function activate(context) {
  const log = vscode.window.createOutputChannel('advengine');
  const diagnostics = vscode.languages.createDiagnosticCollection('advengine');
  context.subscriptions.push(log, diagnostics);
  const selector = { language: 'advscript' };
  const isScript = (d) => d.languageId === 'advscript';

  connection = new Connection(program(), ['--language-server'], log);
  connection.onNotification('textDocument/publishDiagnostics', (params) => {
    const uri = vscode.Uri.parse(params.uri);
    diagnostics.set(uri, params.diagnostics.map((d) => {
      const item = new vscode.Diagnostic(toRange(d.range), d.message, (d.severity || 1) - 1);
      item.source = d.source;
      return item;
    }));
  });
  const folders = vscode.workspace.workspaceFolders || [];
  const ready = connection.request('initialize', {
    processId: process.pid,
    rootUri: folders.length ? folders[0].uri.toString() : null,
    capabilities: {},
  }).then(() => connection.notify('initialized', {}));
  ready.catch((e) => log.appendLine(e.message));

  const opened = (d) => {
    if (!isScript(d)) return;
    ready.then(() => connection.notify('textDocument/didOpen', {
      textDocument: { uri: d.uri.toString(), languageId: 'advscript', version: d.version,
        text: d.getText() },
    }));
  };
  vscode.workspace.textDocuments.forEach(opened);
  context.subscriptions.push(
    vscode.workspace.onDidOpenTextDocument(opened),
    vscode.workspace.onDidChangeTextDocument((e) => {
      if (!isScript(e.document)) return;
      ready.then(() => connection.notify('textDocument/didChange', {
        textDocument: { uri: e.document.uri.toString(), version: e.document.version },
        contentChanges: [{ text: e.document.getText() }],
      }));
    }),
    vscode.workspace.onDidCloseTextDocument((d) => {
      if (!isScript(d)) return;
      ready.then(() => connection.notify('textDocument/didClose',
        { textDocument: { uri: d.uri.toString() } }));
    }),
    vscode.languages.registerCompletionItemProvider(selector, {
      async provideCompletionItems(document, position) {
        const items = await connection.request('textDocument/completion',
          fromPosition(document, position));
        return (items || []).map((i) => {
          const item = new vscode.CompletionItem(i.label, i.kind - 1);
          item.detail = i.detail;
          item.documentation = i.documentation;
          return item;
        });
      },
    }, ',', ' ', '$'),
    vscode.languages.registerHoverProvider(selector, {
      async provideHover(document, position) {
        const hover = await connection.request('textDocument/hover',
          fromPosition(document, position));
        if (!hover) return null;
        return new vscode.Hover(new vscode.MarkdownString(hover.contents.value),
          hover.range ? toRange(hover.range) : undefined);
      },
    }),
    vscode.languages.registerDefinitionProvider(selector, {
      async provideDefinition(document, position) {
        const found = await connection.request('textDocument/definition',
          fromPosition(document, position));
        return (found || []).map(toLocation);
      },
    }),
    vscode.languages.registerReferenceProvider(selector, {
      async provideReferences(document, position, context) {
        const params = fromPosition(document, position);
        params.context = { includeDeclaration: context.includeDeclaration };
        const found = await connection.request('textDocument/references', params);
        return (found || []).map(toLocation);
      },
    }),
    vscode.languages.registerDocumentSymbolProvider(selector, {
      async provideDocumentSymbols(document) {
        const symbols = await connection.request('textDocument/documentSymbol',
          { textDocument: { uri: document.uri.toString() } });
        return (symbols || []).map(toSymbol);
      },
    }),
    vscode.debug.registerDebugAdapterDescriptorFactory('advengine', {
      createDebugAdapterDescriptor(session) {
        const config = session.configuration;
        const args = ['--debug-adapter'];
        if (config.game) args.push(config.game);
        return new vscode.DebugAdapterExecutable(config.program || program(), args);
      },
    }),
  );
}

function deactivate() {
  return connection ? connection.stop() : undefined;
}

module.exports = { activate, deactivate, Connection };
