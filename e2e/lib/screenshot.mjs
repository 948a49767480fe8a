// Screenshots for a person to look at, in build/screenshots/.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { root } from './system.mjs';

export async function screenshot(driver, name) {
  // After a frame has been drawn: a busy page paints only a few times a second.
  await driver.executeAsyncScript(
    'requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))',
  );
  const folder = join(root, 'build/screenshots');
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, `${name}.png`), await driver.takeScreenshot(), 'base64');
}
