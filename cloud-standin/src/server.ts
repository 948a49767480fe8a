// Starts the stand-in on the loopback interface.
import { serve, type ServerType } from '@hono/node-server';
import type { AddressInfo } from 'node:net';
import { createApp, type AppOptions } from './app';
import { loadSeed, type Seed } from './seed';
import { Standin } from './state';

export const HOST = '127.0.0.1';
export const DEFAULT_PORT = 8420;

export interface StartOptions extends AppOptions {
  /** 0 picks a free port. */
  readonly port?: number;
  readonly seed?: Seed;
  readonly controlToken?: string;
  readonly now?: () => number;
  readonly accessTokenSeconds?: number;
  readonly sleep?: (ms: number) => Promise<void>;
}

export interface RunningStandin {
  readonly standin: Standin;
  readonly port: number;
  /** The origin, such as http://127.0.0.1:8420; the API is under /api. */
  readonly url: string;
  close(): Promise<void>;
}

export function startStandin(options: StartOptions = {}): Promise<RunningStandin> {
  const standin = new Standin({
    seed: options.seed ?? loadSeed(),
    controlToken: options.controlToken,
    now: options.now,
    accessTokenSeconds: options.accessTokenSeconds,
    sleep: options.sleep,
  });
  const app = createApp(standin, options);
  return new Promise((resolve, reject) => {
    const onError = (error: Error) => reject(error);
    const server: ServerType = serve(
      { fetch: app.fetch, hostname: HOST, port: options.port ?? DEFAULT_PORT },
      (info: AddressInfo) => {
        server.off('error', onError);
        resolve({
          standin,
          port: info.port,
          url: `http://${HOST}:${info.port}`,
          close: () =>
            new Promise<void>((done) => {
              // Open event streams would hold the server open; end them first.
              standin.hub.drop();
              if ('closeAllConnections' in server) server.closeAllConnections();
              server.close(() => done());
            }),
        });
      },
    );
    server.on('error', onError);
  });
}
