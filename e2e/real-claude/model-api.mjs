// A stand-in for the model API the real Claude Code tool calls through
// ANTHROPIC_BASE_URL: `POST /v1/messages` answers every request with a reply
// that names the request's place in the run ("Reply 3."), streamed as the API
// streams (message_start, content_block_start, content_block_delta per word,
// content_block_stop, message_delta, message_stop) or as one JSON message when
// the request does not ask for a stream. Every request is kept in a journal.
// `failing` makes every call answer HTTP 500 until it is turned off.
import { createServer } from 'node:http';

/** The text of the last user message of a request body, its blocks joined. */
export function lastUserText(body) {
  const messages = Array.isArray(body?.messages) ? body.messages : [];
  const last = messages.findLast((message) => message?.role === 'user');
  if (!last) return '';
  if (typeof last.content === 'string') return last.content;
  if (!Array.isArray(last.content)) return '';
  return last.content
    .filter((block) => block?.type === 'text' && typeof block.text === 'string')
    .map((block) => block.text)
    .join('\n');
}

const usage = (output) => ({
  input_tokens: 12,
  output_tokens: output,
  cache_creation_input_tokens: 0,
  cache_read_input_tokens: 0,
});

function message(order, model, text) {
  return {
    id: `msg_standin_${order}`,
    type: 'message',
    role: 'assistant',
    model,
    content: [{ type: 'text', text }],
    stop_reason: 'end_turn',
    stop_sequence: null,
    usage: usage(text.split(' ').length),
  };
}

function sse(response, type, data) {
  response.write(`event: ${type}\ndata: ${JSON.stringify({ type, ...data })}\n\n`);
}

function stream(response, order, model, text) {
  response.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  const { content, ...start } = message(order, model, '');
  sse(response, 'message_start', { message: { ...start, content, stop_reason: null, usage: usage(1) } });
  sse(response, 'content_block_start', { index: 0, content_block: { type: 'text', text: '' } });
  const words = text.split(/(?<= )/);
  for (const word of words)
    sse(response, 'content_block_delta', { index: 0, delta: { type: 'text_delta', text: word } });
  sse(response, 'content_block_stop', { index: 0 });
  sse(response, 'message_delta', {
    delta: { stop_reason: 'end_turn', stop_sequence: null },
    usage: { output_tokens: words.length },
  });
  sse(response, 'message_stop', {});
  response.end();
}

async function bodyOf(request) {
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  try {
    return JSON.parse(Buffer.concat(chunks).toString('utf8'));
  } catch {
    return null;
  }
}

/** The reply to the n-th request (1-based): the bootstrap word when asked for it, so a warm-up ends as the bridge expects. */
export function replyFor(order, body) {
  const asked = lastUserText(body);
  return /Respond with(?: only)?: READY\s*$/.test(asked) ? `Reply ${order}. READY` : `Reply ${order}.`;
}

/** Starts the stand-in on a free loopback port. */
export async function startModelApi() {
  const journal = [];
  let failing = false;
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const body = await bodyOf(request);
    const entry = {
      order: journal.length + 1,
      method: request.method,
      path: url.pathname,
      api_key: request.headers['x-api-key'] ?? null,
      authorization: request.headers.authorization ?? null,
      model: body?.model ?? null,
      stream: body?.stream === true,
      user_text: lastUserText(body),
      tools: Array.isArray(body?.tools) ? body.tools.map((tool) => tool?.name) : [],
      status: 0,
      reply: null,
    };
    journal.push(entry);
    if (failing) {
      entry.status = 500;
      response.writeHead(500, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ type: 'error', error: { type: 'api_error', message: 'Internal server error' } }));
      return;
    }
    if (request.method !== 'POST' || url.pathname !== '/v1/messages' || body === null) {
      entry.status = 404;
      response.writeHead(404, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ type: 'error', error: { type: 'not_found_error', message: 'Not found' } }));
      return;
    }
    entry.status = 200;
    entry.reply = replyFor(entry.order, body);
    if (entry.stream) {
      stream(response, entry.order, entry.model, entry.reply);
    } else {
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify(message(entry.order, entry.model, entry.reply)));
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    journal,
    fail(on) {
      failing = on;
    },
    close: () => new Promise((done) => server.close(done)),
  };
}
