// `npm start`: the stand-in on 127.0.0.1, port 8420 unless OLVY_STANDIN_PORT says otherwise.
import { loadSeed } from './seed';
import { DEFAULT_PORT, startStandin } from './server';

function portFrom(text: string | undefined): number {
  if (text === undefined || text === '') return DEFAULT_PORT;
  const port = Number(text);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`OLVY_STANDIN_PORT must be a port number from 0 to 65535, not "${text}".`);
  }
  return port;
}

async function main(): Promise<void> {
  const env = process.env;
  const running = await startStandin({
    port: portFrom(env.OLVY_STANDIN_PORT),
    seed: loadSeed(env.OLVY_STANDIN_SEED || undefined),
    controlToken: env.OLVY_STANDIN_CONTROL_TOKEN || undefined,
    allowedOrigins: (env.OLVY_STANDIN_ALLOWED_ORIGINS ?? '')
      .split(',')
      .map((o) => o.trim())
      .filter(Boolean),
    log: (line) => console.log(line),
  });
  const control = running.standin.controlToken ? 'on' : 'off';
  console.log(`Cloud stand-in listening on ${running.url}/api (control interface ${control}).`);
  const stop = () => void running.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((error: unknown) => {
  console.error(`Cloud stand-in could not start: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
