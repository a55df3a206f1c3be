// How the tests start Debian's Chromium: headless, as root, and quiet about
// the network it does not have (without these flags it keeps trying to reach
// its update and sync services).
export function chromiumOptions(viewport = { width: 1000, height: 700 }) {
  return {
    executablePath: process.env.CHROMIUM_BIN || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-proxy-server'],
    viewport,
  };
}
