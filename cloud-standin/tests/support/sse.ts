// A small server-sent event reader for tests (Node has no EventSource).

export interface SseEvent {
  readonly event: string;
  readonly data: string;
  readonly id?: string;
}

export interface SseStream {
  readonly status: number;
  /** The next event, failing after the timeout; resolves undefined when the server ended the stream. */
  next(timeoutMs?: number): Promise<SseEvent | undefined>;
  close(): void;
}

export async function openEventStream(url: string, headers: Record<string, string> = {}): Promise<SseStream> {
  const abort = new AbortController();
  const response = await fetch(url, { headers: { Accept: 'text/event-stream', ...headers }, signal: abort.signal });
  const reader = response.body?.getReader();
  const decoder = new TextDecoder();
  const ready: SseEvent[] = [];
  let buffer = '';
  let ended = false;

  const parseBlock = (block: string) => {
    let event = 'message';
    const data: string[] = [];
    let id: string | undefined;
    for (const line of block.split('\n')) {
      if (line.startsWith(':') || line === '') continue;
      const colon = line.indexOf(':');
      const field = colon < 0 ? line : line.slice(0, colon);
      const value = colon < 0 ? '' : line.slice(colon + 1).replace(/^ /, '');
      if (field === 'event') event = value;
      else if (field === 'data') data.push(value);
      else if (field === 'id') id = value;
    }
    if (data.length > 0) ready.push({ event, data: data.join('\n'), id });
  };

  const pull = async (): Promise<void> => {
    if (!reader) {
      ended = true;
      return;
    }
    const { done, value } = await reader.read().catch(() => ({ done: true, value: undefined }));
    if (done) {
      ended = true;
      return;
    }
    buffer += decoder.decode(value, { stream: true }).replace(/\r\n?/g, '\n');
    let end: number;
    while ((end = buffer.indexOf('\n\n')) >= 0) {
      parseBlock(buffer.slice(0, end));
      buffer = buffer.slice(end + 2);
    }
  };

  return {
    status: response.status,
    async next(timeoutMs = 2000) {
      const deadline = Date.now() + timeoutMs;
      while (ready.length === 0 && !ended) {
        const left = deadline - Date.now();
        if (left <= 0) throw new Error('No event arrived in time.');
        let timer: NodeJS.Timeout | undefined;
        await Promise.race([
          pull(),
          new Promise<void>((_, reject) => {
            timer = setTimeout(() => reject(new Error('No event arrived in time.')), left);
          }),
        ]).finally(() => clearTimeout(timer));
      }
      return ready.shift();
    },
    close() {
      abort.abort();
    },
  };
}
